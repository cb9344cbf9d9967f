#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/Replay.h"
#include "app/Report.h"
#include "platform/Engine.h"

namespace lh {

class TypeRegistry;
class Autoplayer;
class ReplayPlayer;
class ReplayRecorder;
struct Replay;
class RunStats;
class HandFeedback;
struct ProjectSettings;

/// Registers every type that data can name: the platform's components and the game's behaviours.
void registerAllTypes(TypeRegistry& types);

/// The game put together: an engine, every registered type, the art made at start, the project
/// settings and the play scene. The program, the tests that play the real scene and the tools
/// all start here.
class Game {
public:
    explicit Game(EngineOptions options);
    ~Game();

    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }
    Services& services() { return engine_->services(); }

    /// Reads the project settings and loads its scene. Throws LoadError on bad data, before
    /// any frame has run.
    void load();
    /// Only the project settings and the art made at start, for tests that build their own scene.
    void loadProject();
    /// The built-in player takes the pointer from now on; `steady` leaves out its hand's error.
    void enableAutoplay(bool steady = false);
    /// Records this run; call before its first frame. `startFiles` are the data directory's
    /// files as they were before the engine read them. The replay is kept in the data directory (and at
    /// `path` when given) whenever the game saves.
    void enableRecording(std::vector<Replay::StartFile> startFiles, std::string path = {});
    /// Plays `replay` back; call before the first frame. The replay must outlive the game. The engine must
    /// have been made with the replay's seed and a data directory holding its start files.
    void startReplay(const Replay& replay);
    const ReplayRecorder* recorder() const { return recorder_.get(); }
    /// The session begins in the daily course of `date` (YYYYMMDD); call before the first frame.
    void playDaily(uint32_t date);
    void run(uint64_t frames) { engine_->run(frames); }
    Report report() const;
    /// Shows or hides the page a paused window shows (the root entity named `kPausedScreen`).
    void showPaused(bool paused);
    static constexpr const char* kPausedScreen = "Paused";
    const RunStats& stats() const { return *stats_; }

private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ProjectSettings> project_;
    std::unique_ptr<Autoplayer> autoplayer_;
    std::unique_ptr<RunStats> stats_;
    std::unique_ptr<HandFeedback> feedback_;
    std::unique_ptr<ReplayRecorder> recorder_;
    std::string recordPath_;
    std::unique_ptr<ReplayPlayer> player_;

    /// The one input hook: the autoplayer or the replay feeds the pointer, then the recorder
    /// takes what was fed.
    void installInputHook();
};

}  // namespace lh
