#pragma once
#include <string>
#include <vector>

#include "pilot/Replay.h"

namespace lh {

class Engine;
class Storage;

/// Records the run being played, whoever plays it (a person, the autoplayer, a script): after
/// the frame's input is fed it takes the pointer and keys as the handlers will see them, the
/// frame's time and the play area's size; after the frame, the score.
class ReplayRecorder {
public:
    /// Kept in the data directory: the run played last and the one with the highest score.
    static constexpr const char* kLastRun = "last-run.replay";
    static constexpr const char* kBestRun = "best-run.replay";

    /// The files of `dataDir` a run reads, as they are before it starts: call before the engine
    /// opens them.
    static std::vector<Replay::StartFile> readStartFiles(const std::string& dataDir);

    /// Also keeps what the network answers the run, as the engine's HTTP client hands it over.
    ReplayRecorder(Engine& engine, std::vector<Replay::StartFile> startFiles);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    void afterInput();
    void afterFrame();
    const ReplayWriter& writer() const { return writer_; }

    /// Writes the last run, the best run when this one scored higher than the one kept (or is
    /// the one kept), and `extraPath` when it is not empty. Failures go to the debug log, and to
    /// stderr for `extraPath`, which the player asked for.
    void save(const std::string& extraPath);

private:
    bool beatsKeptBest(Storage& storage) const;

    Engine* engine_;
    ReplayWriter writer_;
    bool ownsBest_ = false;
    bool lastRunChecked_ = false;
    bool keepLastRun_ = false;  // the last run could not be read: never replaced this session
};

}  // namespace lh
