#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>

#include "pilot/Replay.h"

namespace lh {

class Engine;
class Input;
struct HttpResponse;

/// Plays a recorded run back through the same input path the run took: each frame it feeds the
/// pointer and keys the run's handlers saw, gives the engine the frame's time, and resizes a
/// headless play area where the window was resized.
class ReplayPlayer {
public:
    /// `replay` must outlive the player. The engine's HTTP client answers from the recording.
    ReplayPlayer(Engine& engine, const Replay& replay);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    /// The engine's input hook for frame `frame`.
    void beforeFrame(uint64_t frame);
    float frameTime(uint64_t frame);
    /// Today's date as the run read it at this moment: the next day it read, in the frame it
    /// read it, else the one it read before.
    uint32_t today();
    /// A window that could not be given the run's play area: the replay may part from the run.
    bool playAreaDiffers() const { return warned_; }

private:
    void feed(Input& input, const PointerFrame& p);
    std::optional<HttpResponse> nextReply();

    Engine* engine_;
    const Replay* replay_;
    size_t time_ = 0;
    uint64_t timeLeft_ = 0;
    size_t change_ = 0;
    size_t resize_ = 0;
    size_t reply_ = 0;
    size_t day_ = 0;
    uint32_t today_ = 0;
    bool warned_ = false;
};

/// A data directory of its own for a replay, made from the run's start files and removed with
/// everything in it when this goes: the player's own save and settings are never read or written.
class ScratchDataDir {
public:
    /// Throws std::runtime_error when the directory or a file cannot be made.
    explicit ScratchDataDir(const Replay& replay);
    ~ScratchDataDir();
    ScratchDataDir(const ScratchDataDir&) = delete;
    ScratchDataDir& operator=(const ScratchDataDir&) = delete;

    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace lh
