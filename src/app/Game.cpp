#include "app/Game.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/Autoplayer.h"
#include "app/HandFeedback.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayRecorder.h"
#include "app/RunStats.h"
#include "course/BrainScript.h"
#include "course/CourseTypes.h"
#include "course/DailyCourse.h"
#include "course/DailyRun.h"
#include "course/SessionData.h"
#include "frog/AnchorBehavior.h"
#include "frog/FrogArt.h"
#include "frog/FrogTypes.h"
#include "objects/ObjectTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/Project.h"
#include "platform/core/MemoryUse.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/PictureLibrary.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "screens/SkinTypes.h"
#include "screens/ScreensTypes.h"
#include "services/AdsManager.h"
#include "services/ServicesTypes.h"

namespace lh {

void registerAllTypes(TypeRegistry& types) {
    registerPlatformTypes(types);
    registerFrogTypes(types);
    registerCourseTypes(types);
    registerObjectTypes(types);
    registerServicesTypes(types);
    registerSkinTypes(types);
    registerScreensTypes(types);
}

namespace {

EngineOptions withGamePlacements(EngineOptions options) {
    options.adPlacements = {AdsManager::kContinuePlacement, AdsManager::kAssistPlacement};
    return options;
}

// The frog's skins composed as pictures: a windowed engine makes them while its window opens.
EngineOptions withFrogArt(EngineOptions options) {
    options.makePictures = [](PictureLibrary& pictures, const std::string& assetDir) {
        registerFrogArt(pictures, assetDir);
    };
    return options;
}

}  // namespace

Game::Game(EngineOptions options)
    : engine_(std::make_unique<Engine>(withFrogArt(withGamePlacements(std::move(options))))),
      stats_(std::make_unique<RunStats>()),
      feedback_(std::make_unique<HandFeedback>()) {
    Services& s = engine_->services();
    registerAllTypes(*s.types);
    engine_->addFrameObserver([this](uint64_t) {
        stats_->observe(*engine_);
        feedback_->observe(*engine_, *stats_);
        if (recorder_) recorder_->afterFrame();
    });
    // The daily course keeps its best runs' replays, and checks them before showing their ghosts.
    dailyState(s).checkReplay = [](std::string_view bytes, std::string* error) {
        try {
            Replay::decode(bytes);
            return true;
        } catch (const ReplayError& e) {
            if (error) *error = e.what();
            return false;
        }
    };
    // Going to the background or ending saves the session, so nothing chosen or won since the
    // last save is lost; and the replay, so that a run cut short is still there to report.
    engine_->setSuspendHook([this] {
        saveSession(engine_->scene());
        saveDaily(engine_->scene());
        if (recorder_) recorder_->save(recordPath_);
    });
    engine_->setPauseHook([this](bool paused) {
        feedback_->paused(*engine_, paused);
        showPaused(paused);
    });
}

void Game::showPaused(bool paused) {
    // Found among the inactive too: the page is switched off while the game runs.
    for (Entity* root : engine_->scene().roots())
        if (root->name() == kPausedScreen) root->setActive(paused);
    // A pull the pause cut into ends there: the finger that held it may lift anywhere meanwhile,
    // and the window never hears of it.
    if (auto* anchor = paused ? engine_->scene().find<AnchorBehavior>() : nullptr; anchor && anchor->isHeld)
        anchor->CancelPull();
}

Game::~Game() {
    if (Services& s = engine_->services(); s.state) {
        dailyState(s).sessionReplay = nullptr;
        dailyState(s).clock = nullptr;
    }
}

void Game::playDaily(uint32_t date) {
    DailyState& state = dailyState(engine_->services());
    state.date = date;
    state.sessionDate = date;
    state.startsDaily = date != 0;
    state.givenDay = date != 0;
}

void Game::loadProject() {
    Services& s = engine_->services();
    if (!engine_->picturesMade()) registerFrogArt(*s.pictures, s.assets->rootDir());
    project_ = std::make_unique<ProjectSettings>(ProjectSettings::load(*s.assets));
    s.physics->setLayers(project_->layers, project_->ignoredLayerPairs);
    s.physics->setGravity(project_->gravity);
    s.physics->setGeneralGravity(project_->generalGravity);
    s.renderer->setSortingLayers(project_->sortingLayers);
}

void Game::load() {
    loadProject();
    std::string sceneName = project_->scene;
    AssetLibrary* assets = engine_->services().assets;
    Scene& scene = engine_->scene();
    // A reload rebuilds from the same data; it was checked at start, so it cannot fail then.
    scene.setBuilder([assets, sceneName](Scene& sc) { assets->loadScene(sc, sceneName); });
    scene.load();
    // Limits the loader cannot see file by file: the spawner's stages, lists and chunks.
    checkChunkLibraries(scene, sceneName + ".json");
}

void Game::enableAutoplay(bool steady) {
    const auto hand = steady ? Autoplayer::Hand::Steady : Autoplayer::Hand::Unsteady;
    autoplayer_ = std::make_unique<Autoplayer>(*engine_, hand);
    installInputHook();
}

void Game::enableRecording(std::vector<Replay::StartFile> startFiles, std::string path) {
    recorder_ = std::make_unique<ReplayRecorder>(*engine_, std::move(startFiles));
    recordPath_ = std::move(path);
    dailyState(engine_->services()).sessionReplay = [this] { return recorder_->writer().bytes(); };
    installInputHook();
}

void Game::startReplay(const Replay& replay) {
    player_ = std::make_unique<ReplayPlayer>(*engine_, replay);
    // The DAILY button of a replay plays the day it played then, not today's: the days the run
    // read, or, in a file that kept one day all session, that day.
    DailyState& daily = dailyState(engine_->services());
    if (replay.startsDaily)
        playDaily(replay.dailyDate);
    else
        daily.sessionDate = replay.dailyDate;
    if (replay.daysRead)
        daily.clock = [this] { return player_->today(); };
    else if (const DailyDate day = replay.dailyDate)
        daily.clock = [day] { return day; };
    engine_->setFrameTimeSource([this](uint64_t frame) { return player_->frameTime(frame); });
    installInputHook();
}

void Game::installInputHook() {
    engine_->setInputHook([this](uint64_t frame) {
        if (autoplayer_) autoplayer_->beforeFrame(frame);
        if (player_) player_->beforeFrame(frame);
        if (recorder_) recorder_->afterInput();
    });
}

namespace {

/// The q-th quantile of frame times from `begin` to `end`, milliseconds.
double quantile(const std::vector<float>& ms, size_t begin, size_t end, double q) {
    if (end <= begin) return 0.0;
    std::vector<float> part(ms.begin() + static_cast<std::ptrdiff_t>(begin), ms.begin() + static_cast<std::ptrdiff_t>(end));
    std::sort(part.begin(), part.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(part.size() - 1) + 0.5);
    return static_cast<double>(part[i]);
}

}  // namespace

Report Game::report() const {
    Report r;
    const auto& ms = engine_->frameMillis();
    const size_t n = ms.size(), tenth = n / 10;
    auto percentile = [&](double q) { return quantile(ms, 0, n, q); };
    r.add("frames", static_cast<int64_t>(engine_->frameCount()));
    r.add("entities", static_cast<int64_t>(engine_->scene().entityCount()));
    r.add("active_entities", static_cast<int64_t>(engine_->scene().activeEntityCount()));
    r.add("frame_ms_p50", percentile(0.5));
    r.add("frame_ms_p99", percentile(0.99));
    // An endless course must not cost more late in a run than early: compare the first and the
    // last tenth of the frames.
    r.add("frame_ms_p50_first10", quantile(ms, 0, tenth, 0.5));
    r.add("frame_ms_p99_first10", quantile(ms, 0, tenth, 0.99));
    r.add("frame_ms_p50_last10", quantile(ms, n - tenth, n, 0.5));
    r.add("frame_ms_p99_last10", quantile(ms, n - tenth, n, 0.99));
    // A headless frame takes microseconds, below what the millisecond figures can tell apart.
    r.add("frame_us_p50", 1000.0 * percentile(0.5));
    r.add("frame_us_p99", 1000.0 * percentile(0.99));
    r.add("frame_us_p50_first10", 1000.0 * quantile(ms, 0, tenth, 0.5));
    r.add("frame_us_p50_last10", 1000.0 * quantile(ms, n - tenth, n, 0.5));
    r.add("memory_mb", memoryInUseMegabytes());
    stats_->addTo(r);
    auto session = sessionReport(engine_->scene());
    r.add("score", static_cast<int64_t>(session.score));
    r.add("highscore", static_cast<int64_t>(session.highscore));
    r.add("playtimes", static_cast<int64_t>(session.playtimes));
    Services& services = engine_->services();
    r.add("daily", static_cast<int64_t>(dailyDate(services)));
    r.add("course", courseDigest(services));
    r.add("ghost", static_cast<int64_t>(services.state ? dailyState(services).ghostFrames : 0));
    return r;
}

}  // namespace lh
