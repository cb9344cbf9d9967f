#include "pilot/ReplayPlayer.h"

#include <stdlib.h>

#include <cstdio>
#include <stdexcept>

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Renderer.h"
#include "platform/scene/ProgramState.h"
#include "platform/storage/Storage.h"
#include "services/GetTimeFromServer.h"

namespace lh {

namespace {
// Never reached: every request of a replayed run is answered from the replay.
constexpr const char* kReplayedMonthRoot = "https://replay.invalid";
}  // namespace

ReplayPlayer::ReplayPlayer(Engine& engine, const Replay& replay) : engine_(&engine), replay_(&replay) {
    engine.resizeHeadless(replay.screen);
    // Nothing goes out while a run is watched again: it is given what it was given then.
    if (HttpClient* http = engine.services().http) http->answerFrom([this] { return nextReply(); });
    // A run that was answered asked: watched again, it asks too (and is answered from the replay),
    // whether or not this build names a month host.
    if (ProgramState* state = engine.services().state; state && !replay.replies.empty()) {
        MonthServiceAddress& address = state->get<MonthServiceAddress>();
        if (address.root.empty()) address.root = kReplayedMonthRoot;
    }
}

ReplayPlayer::~ReplayPlayer() {
    if (HttpClient* http = engine_->services().http) http->answerFrom(nullptr);
}

std::optional<HttpResponse> ReplayPlayer::nextReply() {
    const auto& replies = replay_->replies;
    if (reply_ >= replies.size() || replies[reply_].frame > engine_->frameCount()) return std::nullopt;
    const Replay::Reply& r = replies[reply_++];
    return HttpResponse{r.ok, static_cast<long>(r.status), r.body, r.error};
}

uint32_t ReplayPlayer::today() {
    // Each read takes at most one day: the run read each of them once, in turn.
    if (const auto& days = replay_->daysRead;
        days && day_ < days->size() && (*days)[day_].frame <= engine_->frameCount())
        today_ = (*days)[day_++].day;
    return today_;
}

float ReplayPlayer::frameTime(uint64_t) {
    const auto& times = replay_->times;
    while (timeLeft_ == 0 && time_ < times.size())
        timeLeft_ = times[time_++].frames;
    // Past the recording (a caller that runs on) the last frame time goes on.
    if (timeLeft_ > 0) --timeLeft_;
    return times.empty() ? 1.0f / 60.0f : times[time_ - 1].dt;
}

void ReplayPlayer::beforeFrame(uint64_t frame) {
    Services& s = engine_->services();
    const auto& resizes = replay_->resizes;
    PixelSize size = replay_->screen;
    while (resize_ < resizes.size() && resizes[resize_].frame <= frame)
        engine_->resizeHeadless(resizes[resize_++].size);
    if (resize_ > 0) size = resizes[resize_ - 1].size;
    if (!warned_ && !(s.renderer->screenSize() == size)) {
        // Only a window can differ: its size is the desktop's to give.
        const PixelSize got = s.renderer->screenSize();
        std::fprintf(stderr,
                     "lilyhop: the play area is %dx%d, the run was played at %dx%d: the replay may part from it\n",
                     got.width, got.height, size.width, size.height);
        warned_ = true;
    }
    const auto& changes = replay_->changes;
    if (change_ < changes.size() && changes[change_].frame == frame) feed(*s.input, changes[change_++].pointer);
}

void ReplayPlayer::feed(Input& input, const PointerFrame& p) {
    // The presses and releases that turn last frame's pointer into this one: a press and a
    // release in one frame come in the order that leaves the pointer as it was held.
    const Vec2 at = p.position;
    bool held = input.pointerHeld(), released = false;
    if (p.wentUp && held) {
        input.pointerUp(at);
        held = false;
        released = true;
    }
    if (p.wentDown && !held) {
        input.pointerDown(at);
        held = true;
    }
    if (p.wentUp && !released && held) {
        input.pointerUp(at);
        held = false;
    }
    if (held != p.held) {
        if (held)
            input.pointerUp(at);
        else
            input.pointerDown(at);
    }
    input.pointerMove(at);
    for (uint32_t k = 0; k <= static_cast<uint32_t>(Key::Other); ++k)
        if (p.keys & (1u << k)) input.keyDown(static_cast<Key>(k));
}

ScratchDataDir::ScratchDataDir(const Replay& replay) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lilyhop-replay-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a data directory for the replay");
    path_ = pattern;
    Storage storage(path_.string());
    for (const Replay::StartFile& f : replay.startFiles) {
        std::string error;
        if (f.bytes && !storage.writeAtomic(f.name, *f.bytes, &error)) {
            std::error_code ec;
            std::filesystem::remove_all(path_, ec);
            throw std::runtime_error("cannot set up the replay's data: " + error);
        }
    }
}

ScratchDataDir::~ScratchDataDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace lh
