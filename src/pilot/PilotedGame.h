#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "pilot/Replay.h"

namespace lh {

class Autoplayer;
class ReplayPlayer;
class ReplayRecorder;

/// The game with what may play it instead of a hand: the built-in player, a replay being
/// played back, and the recorder that keeps every run as a replay. The game itself links none
/// of them; the program, the tools and the tests that need them start here.
class PilotedGame : public Game {
public:
    explicit PilotedGame(EngineOptions options);
    ~PilotedGame();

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

private:
    std::unique_ptr<Autoplayer> autoplayer_;
    std::unique_ptr<ReplayRecorder> recorder_;
    std::string recordPath_;
    std::unique_ptr<ReplayPlayer> player_;

    /// The one input hook: the autoplayer or the replay feeds the pointer, then the recorder
    /// takes what was fed.
    void installInputHook();
};

}  // namespace lh
