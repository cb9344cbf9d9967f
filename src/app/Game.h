#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Report.h"
#include "platform/Engine.h"

namespace lh {

class TypeRegistry;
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
    /// The session begins in the daily course of `date` (YYYYMMDD); call before the first frame.
    void playDaily(uint32_t date);
    void run(uint64_t frames) { engine_->run(frames); }
    Report report() const;
    /// Shows or hides the page a paused window shows (the root entity named `kPausedScreen`).
    void showPaused(bool paused);
    static constexpr const char* kPausedScreen = "Paused";
    const RunStats& stats() const { return *stats_; }
    /// Runs whenever the game saves on going to the background or ending, after the session's
    /// own save: what plays on top of the game keeps its files there too.
    void addSuspendTask(std::function<void()> task) { suspendTasks_.push_back(std::move(task)); }

private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ProjectSettings> project_;
    std::unique_ptr<RunStats> stats_;
    std::unique_ptr<HandFeedback> feedback_;
    std::vector<std::function<void()>> suspendTasks_;
};

}  // namespace lh
