#include "pilot/PilotedGame.h"

#include "pilot/Autoplayer.h"
#include "pilot/ReplayPlayer.h"
#include "pilot/ReplayRecorder.h"
#include "platform/scene/ProgramState.h"
#include "state/DailyCourse.h"

namespace lh {

PilotedGame::PilotedGame(EngineOptions options) : Game(std::move(options)) {
    // After the game's own observers: the recorder closes a frame the statistics have seen.
    engine().addFrameObserver([this](uint64_t) {
        if (recorder_) recorder_->afterFrame();
    });
    // The daily course keeps its best runs' replays, and checks them before showing their ghosts.
    dailyState(services()).checkReplay = [](std::string_view bytes, std::string* error) {
        try {
            Replay::decode(bytes);
            return true;
        } catch (const ReplayError& e) {
            if (error) *error = e.what();
            return false;
        }
    };
    // A run cut short is still there to report.
    addSuspendTask([this] {
        if (recorder_) recorder_->save(recordPath_);
    });
}

PilotedGame::~PilotedGame() {
    if (Services& s = services(); s.state) {
        dailyState(s).sessionReplay = nullptr;
        dailyState(s).clock = nullptr;
    }
}

void PilotedGame::enableAutoplay(bool steady) {
    const auto hand = steady ? Autoplayer::Hand::Steady : Autoplayer::Hand::Unsteady;
    autoplayer_ = std::make_unique<Autoplayer>(engine(), hand);
    installInputHook();
}

void PilotedGame::enableRecording(std::vector<Replay::StartFile> startFiles, std::string path) {
    recorder_ = std::make_unique<ReplayRecorder>(engine(), std::move(startFiles));
    recordPath_ = std::move(path);
    dailyState(services()).sessionReplay = [this] { return recorder_->writer().bytes(); };
    installInputHook();
}

void PilotedGame::startReplay(const Replay& replay) {
    player_ = std::make_unique<ReplayPlayer>(engine(), replay);
    // The DAILY button of a replay plays the day it played then, not today's: the days the run
    // read, or, in a file that kept one day all session, that day.
    DailyState& daily = dailyState(services());
    if (replay.startsDaily)
        playDaily(replay.dailyDate);
    else
        daily.sessionDate = replay.dailyDate;
    if (replay.daysRead)
        daily.clock = [this] { return player_->today(); };
    else if (const DailyDate day = replay.dailyDate)
        daily.clock = [day] { return day; };
    engine().setFrameTimeSource([this](uint64_t frame) { return player_->frameTime(frame); });
    installInputHook();
}

void PilotedGame::installInputHook() {
    engine().setInputHook([this](uint64_t frame) {
        if (autoplayer_) autoplayer_->beforeFrame(frame);
        if (player_) player_->beforeFrame(frame);
        if (recorder_) recorder_->afterInput();
    });
}

}  // namespace lh
