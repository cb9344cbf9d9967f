#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "state/SaveObject.h"

namespace lh {

class EntityTemplate;
class Label;
class PlayerSpriteTemplate;
class Scene;
struct Services;

/// The session data's fields that live for the whole program and survive scene reloads.
struct SessionDataStatics {
    /// The score of the current run: reset when the session data starts, raised by the points.
    int score = 0;
    /// The combo text template, taken from `setComb` when the session data starts.
    const EntityTemplate* CombText = nullptr;
};

/// The keeper of the play scene's numbers: the run's score, the lifetime statistics, the high
/// score, the chosen skin and the won skins. Loads them from the save file when it is created,
/// shows the score and the high score during play, celebrates the moment a run beats the stored
/// high score, and writes everything back whenever someone calls SaveSessionData().
///
/// The saved fields are the save record's own (SaveObject); the file is that record scrambled
/// with `key`. It is always replaced whole through a temporary file, so a crash leaves the
/// previous file. A file that exists but does not load is moved aside (save.txt.damaged) before
/// the next save, never silently overwritten, and the session starts from the backup of the
/// save before (save.txt.bak), which each save keeps.
class SessionData : public Behaviour, public SaveObject {
public:
    /// The record of the save file, also known by this name.
    using SaveObject = lh::SaveObject;

    static constexpr std::string_view kSaveFile = "save.txt";
    /// The save before the last one, whole: where a start begins when the save file is damaged.
    static constexpr std::string_view kBackupFile = "save.txt.bak";

    static SessionDataStatics& statics(Services& services);

    SessionData();

    // Fields in the order the game's data and the other behaviours know them.
    int _score = 0;
    Ref<Label> scoreUI;
    Ref<Label> highscoreUI;
    const EntityTemplate* setComb = nullptr;
    int AnchorsSpawned = 0;

private:
    bool isHighscoreReached = false;

public:
    const EntityTemplate* HighText = nullptr;
    const PlayerSpriteTemplate* pTemp = nullptr;
    int collectedFlies = 0;

private:
    int key;

public:
    // The saved fields are the record's own members (SaveObject); this one is not saved.
    bool flipGame = false;

    /// Saves the session; the file's high score is the larger of `highscore` and the run's score.
    /// A rest that consumed a checkpoint: it is a successful jump only if the frog was launched
    /// since the last one counted, so the first rest on the bank, or a knock-back that lands
    /// on the platform it left, never makes more successful jumps than jumps.
    void CountSuccesfulJump();

    void SaveHighscore();
    /// Reads the save file into the session, if there is one.
    void LoadSessionData();
    /// Writes every saved field to the save file. A write that fails is logged and changes
    /// nothing: the old file stays whole and the session's values are untouched.
    void SaveSessionData();

    void awake() override;
    void update() override;

private:
    SaveObject makeRecord() const;
    void applyRecord(const SaveObject& record);
    void showHighscore(int value);
    void celebrate(Entity& frog);
    /// Moves a file that did not load out of the way of the next save; false if it could not.
    bool keepDamagedFileAside();

    // `totalJumps` when the last successful jump was counted (or the run began).
    int jumpsAtLastSuccess_ = 0;
    /// The backup when it reads whole, with its bytes in `*bytes`.
    std::optional<SaveObject> readBackup(std::string* bytes);

    bool keepAsideBeforeSave_ = false;
    bool keepFile_ = false;  // the file could not be read: never replaced this session
    std::optional<std::string> lastGood_;  // the bytes of the save file as last loaded or written whole

public:
    /// The fields the data sets, by their keys: the session's own, then every saved one.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("_score", &SessionData::_score)
            .field("scoreUI", &SessionData::scoreUI)
            .field("highscoreUI", &SessionData::highscoreUI)
            .field("setComb", &SessionData::setComb)
            .field("AnchorsSpawned", &SessionData::AnchorsSpawned)
            .field("HighText", &SessionData::HighText)
            .field("pTemp", &SessionData::pTemp)
            .field("collectedFlies", &SessionData::collectedFlies)
            .field("flipGame", &SessionData::flipGame);
        SaveObject::describe(f);
    }
};

/// Saves the session of the scene, if it has one: for the program ending or going to the
/// background, so that nothing changed since the last save is lost.
void saveSession(Scene& scene);

/// The high-score rule: a run's score is a new high score when it is above the best kept. A
/// daily run's never is: a day has a best of its own, and the endless one is not its to beat.
bool beatsHighscore(int score, int highscore, bool dailyRun);

/// The numbers a run report shows: the run's score and the best score known, which is what the
/// save file holds after the next save.
struct SessionReport {
    int score = 0;
    int highscore = 0;
    /// Runs the save file counts, this one included once its slingshot was gripped.
    int playtimes = 0;
};
SessionReport sessionReport(Scene& scene);

}  // namespace lh
