#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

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
/// The save file is the save record as compact JSON, every UTF-16 unit XORed with the low 16
/// bits of `key`, stored as UTF-8. It is always replaced whole through a temporary file, so a
/// crash leaves the previous file. A file that exists but does not load is moved aside
/// (save.txt.damaged) before the next save, never silently overwritten.
class SessionData : public Behaviour {
public:
    /// Everything the save file holds. Fields in the order of the file's keys; a fresh record
    /// is all zeros, all false and an empty version.
    class SaveObject {
    public:
        std::string gameversion;
        int totalJumps = 0;
        int totalSuccesfulJumps = 0;
        int totalFliesCollected = 0;
        int totalPlaytimes = 0;
        int totalCombos = 0;
        int totalDeaths = 0;
        int highscore = 0;
        int currentSkin = 0;
        int totalRespawns = 0;
        int deathByWater = 0;
        int deathBySpider = 0;
        int deathByChomp = 0;
        int deathByVine = 0;
        int deathBySnail = 0;
        int deathByFish = 0;
        int deathByBee = 0;
        bool isUnlockAquired = false;
        bool unlockBlue = false;
        bool unlockRed = false;
        bool unlockBoot = false;
        bool unlockChocolate = false;
        bool unlockKing = false;
        bool unlockSkeleton = false;
        bool unlockMedal = false;
        bool unlockGolden = false;
        bool unlockHalloween = false;
        bool unlockSanta = false;
        bool unlockAstronaut = false;
        bool unlockKnight = false;

        bool operator==(const SaveObject&) const = default;

        /// One line of compact JSON: every member in field order, no white space. Characters
        /// outside ASCII in the version are written as \uXXXX escapes, so the text is pure
        /// ASCII whatever the version holds.
        std::string toJson() const;
        /// Parses JSON text (UTF-16 units): members matched by key in any order, unknown keys
        /// skipped, missing ones left at the fresh record's value. Nothing (and `*error` says
        /// why) for text that is not one JSON object, or a known key with a value of another type.
        static std::optional<SaveObject> fromJson(std::u16string_view text, std::string* error = nullptr);
    };

    static constexpr std::string_view kSaveFile = "save.txt";
    /// Where a file that did not load is kept; later ones get ".2", ".3" ... appended.
    static constexpr std::string_view kDamagedFile = "save.txt.damaged";

    /// The bytes of the save file for a record: JSON, scrambled with `key`, UTF-8 without a
    /// byte-order mark. Nothing if the scrambled text cannot be written as UTF-8 (a key that
    /// turns a character into a surrogate).
    static std::optional<std::string> encodeSaveFile(const SaveObject& record, int key);
    /// The record in the bytes of a save file (a leading UTF-8 byte-order mark is skipped), or
    /// nothing with `*error` saying why.
    static std::optional<SaveObject> decodeSaveFile(std::string_view bytes, int key, std::string* error = nullptr);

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
    std::string gameversion;
    bool flipGame = false;
    int totalJumps = 0;
    int totalSuccesfulJumps = 0;
    int totalPlaytimes = 0;
    int totalCombos = 0;
    int totalDeaths = 0;
    int totalRespawns = 0;
    int totalFliesCollected = 0;
    int currentSkin = 0;
    int highscore = 0;
    int deathByWater = 0;
    int deathBySpider = 0;
    int deathByChomp = 0;
    int deathByVine = 0;
    int deathBySnail = 0;
    int deathByFish = 0;
    int deathByBee = 0;
    bool isUnlockAquired = false;
    bool unlockBlue = false;
    bool unlockRed = false;
    bool unlockBoot = false;
    bool unlockChocolate = false;
    bool unlockKing = false;
    bool unlockSkeleton = false;
    bool unlockMedal = false;
    bool unlockGolden = false;
    bool unlockHalloween = false;
    bool unlockSanta = false;
    bool unlockAstronaut = false;
    bool unlockKnight = false;

    /// Saves the session; the file's high score is the larger of `highscore` and the run's score.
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

    bool keepAsideBeforeSave_ = false;
};

/// Saves the session of the scene, if it has one: for the program ending or going to the
/// background, so that nothing changed since the last save is lost.
void saveSession(Scene& scene);

/// The numbers a run report shows: the run's score and the best score known, which is what the
/// save file holds after the next save.
struct SessionReport {
    int score = 0;
    int highscore = 0;
};
SessionReport sessionReport(Scene& scene);

}  // namespace lh
