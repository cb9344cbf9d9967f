#include "pilot/ReplayRecorder.h"

#include <algorithm>
#include <cstdio>

#include "BuildSettings.h"
#include "platform/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Renderer.h"
#include "platform/scene/ProgramState.h"
#include "platform/storage/SettingsStore.h"
#include "platform/storage/Storage.h"
#include "platform/time/FrameTime.h"
#include "state/DailyCourse.h"
#include "state/DebugKeys.h"
#include "state/SessionData.h"

namespace lh {

namespace {

// What a run reads from the data directory: the save record and the settings (the sound
// switches and the mirrored view, which turns the pointer around).
constexpr std::string_view kSettingsFile = "settings.json";

PointerFrame pointerOf(const Input& input) {
    PointerFrame p;
    p.position = input.pointerPosition();
    p.held = input.pointerHeld();
    p.wentDown = input.pointerWentDown();
    p.wentUp = input.pointerWentUp();
    for (uint32_t k = 0; k <= static_cast<uint32_t>(Key::Other); ++k)
        if (input.keyWentDown(static_cast<Key>(k))) p.keys = static_cast<uint16_t>(p.keys | (1u << k));
    return p;
}

}  // namespace

std::vector<Replay::StartFile> ReplayRecorder::readStartFiles(const std::string& dataDir) {
    std::vector<Replay::StartFile> files;
    auto read = [&](std::string_view name) {
        ReadFault fault = ReadFault::None;
        Replay::StartFile f{std::string(name), Storage::readFile(dataDir + "/" + std::string(name), nullptr, &fault,
                                                                 Replay::kMaxStartFileBytes)};
        // A file that cannot be read is one the game does not load either: to the run it is as
        // good as missing. One that is there but no file of the game's (a pipe, a directory, far
        // too large) is a damaged one, which an empty file stands for.
        if (fault == ReadFault::NotAFile || fault == ReadFault::TooLarge) f.bytes = std::string();
        files.push_back(std::move(f));
    };
    read(SessionData::kSaveFile);
    read(kSettingsFile);
    // The backup is what the run starts from when the save file is there but not whole.
    const std::optional<std::string>& save = files.front().bytes;
    std::vector<std::string> skipped;
    if (save && (!SaveObject::fromSaveFile(*save, build::saveKey, nullptr, &skipped) || !skipped.empty()))
        read(SessionData::kBackupFile);
    return files;
}

namespace {

Replay headerOf(Engine& engine, std::vector<Replay::StartFile> startFiles) {
    Replay header;
    header.gameVersion = build::versionText;
    header.seed = engine.options().seed;
    header.startFiles = std::move(startFiles);
    const std::string& assets = engine.options().assetDir;
    std::string error;
    if (auto digest = Replay::assetsDigestOf(assets.empty() ? std::string(build::assetDir) : assets, &error))
        header.assetsDigest = std::move(*digest);
    else
        debugLog::line("Replay: the assets cannot be told apart from others (" + error + "); it will not play back");
    header.debugKeys = debugKeysOn(engine.services());
    // Read afresh for each daily run: the days are kept as the run reads them.
    header.daysRead.emplace();
    return header;
}

/// An answer as the file keeps it: within the file's bounds (longer than any the client hands
/// over) and its reason as one line of text.
Replay::Reply replyOf(const HttpResponse& r) {
    Replay::Reply out;
    out.ok = r.ok;
    out.status = static_cast<uint32_t>(std::clamp<long>(r.status, 0, Replay::kMaxReplyStatus));
    out.body = r.body.substr(0, Replay::kMaxReplyBytes);
    if (!r.ok) {
        out.error = r.error.substr(0, Replay::kMaxReplyErrorBytes);
        for (char& c : out.error)
            if (c < 0x20 || c >= 0x7f) c = '?';
    }
    return out;
}

}  // namespace

ReplayRecorder::ReplayRecorder(Engine& engine, std::vector<Replay::StartFile> startFiles)
    : engine_(&engine), writer_(headerOf(engine, std::move(startFiles))) {
    if (HttpClient* http = engine.services().http)
        http->setObserver([this](const HttpResponse& r) { writer_.addReply(replyOf(r)); });
    // The date is outside input too, like a reply: the day each daily run and the start
    // screen's offer read.
    if (ProgramState* state = engine.services().state)
        state->get<DailyState>().dayRead = [this](DailyDate day) { writer_.addDayRead(day); };
}

ReplayRecorder::~ReplayRecorder() {
    if (HttpClient* http = engine_->services().http) http->setObserver(nullptr);
    if (ProgramState* state = engine_->services().state) state->get<DailyState>().dayRead = nullptr;
}

void ReplayRecorder::afterInput() {
    if (writer_.frameCount() >= Replay::kMaxFrames) return;
    Services& s = engine_->services();
    writer_.addFrame(s.time->deltaTime, pointerOf(*s.input), s.renderer->screenSize());
}

void ReplayRecorder::afterFrame() {
    Services& s = engine_->services();
    if (!s.state) return;
    writer_.raiseBestScore(SessionData::statics(s).score);
    // The day the session began in, else the one DAILY played last: what the replay names.
    const DailyState& daily = dailyState(s);
    writer_.setDaily(daily.sessionDate, daily.startsDaily);
}

bool ReplayRecorder::beatsKeptBest(Storage& storage) const {
    if (ownsBest_) return true;
    ReadFault fault = ReadFault::None;
    std::optional<std::string> bytes = storage.readText(kBestRun, nullptr, &fault, Replay::kMaxFileBytes);
    // A best run that is there but cannot be read may well be whole: it stays.
    if (!bytes) return fault != ReadFault::Unreadable;
    try {
        return writer_.bestScore() > Replay::decode(*bytes).bestScore;
    } catch (const ReplayError&) {
        return true;  // a damaged best run is no best run
    }
}

void ReplayRecorder::save(const std::string& extraPath) {
    // A start that ended before its first frame played nothing worth keeping.
    if (writer_.frameCount() == 0) return;
    std::string error;
    const std::string bytes = writer_.bytes();
    Storage* storage = engine_->services().storage;
    // Another game holds the data directory: its replays are its own.
    if (storage && !storage->heldElsewhere()) {
        if (!lastRunChecked_) {
            // Looked at once: a last run that cannot be read is left as it is all session.
            lastRunChecked_ = true;
            std::string why;
            if (storage->probe(kLastRun, &why) == ReadFault::Unreadable) {
                keepLastRun_ = true;
                debugLog::line("Replay not kept: " + why + "; it is left as it is");
            }
        }
        if (!keepLastRun_ && !storage->writeAtomic(kLastRun, bytes, &error))
            debugLog::line("Replay not kept: " + error);
        if (beatsKeptBest(*storage)) {
            if (storage->writeAtomic(kBestRun, bytes, &error))
                ownsBest_ = true;
            else
                debugLog::line("Best replay not kept: " + error);
        }
    }
    if (!extraPath.empty() && !Replay::writeFile(extraPath, bytes, &error))
        std::fprintf(stderr, "lilyhop: the replay %s was not written: %s\n", extraPath.c_str(), error.c_str());
}

}  // namespace lh
