#include "app/Game.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/HandFeedback.h"
#include "app/RunStats.h"
#include "camera/CameraTypes.h"
#include "course/BrainScript.h"
#include "course/CourseTypes.h"
#include "course/DailyRun.h"
#include "frog/AnchorBehavior.h"
#include "frog/FrogArt.h"
#include "frog/FrogTypes.h"
#include "frog/SkinTable.h"
#include "objects/ObjectTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/Project.h"
#include "platform/core/MemoryUse.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/PictureLibrary.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "screens/ScreensTypes.h"
#include "screens/SkinTypes.h"
#include "services/AdsManager.h"
#include "services/ServicesTypes.h"
#include "sound/SoundTypes.h"
#include "state/DailyCourse.h"
#include "state/SessionData.h"
#include "state/StateTypes.h"

namespace lh {

void registerAllTypes(TypeRegistry& types) {
    registerPlatformTypes(types);
    registerSoundTypes(types);
    registerStateTypes(types);
    registerFrogTypes(types);
    registerCameraTypes(types);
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
    });
    // Going to the background or ending saves the session, so nothing chosen or won since the
    // last save is lost; then what plays on top of the game keeps its files (the replay, so that
    // a run cut short is still there to report).
    engine_->setSuspendHook([this] {
        saveSession(engine_->scene());
        saveDaily(engine_->scene());
        for (auto& task : suspendTasks_) task();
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

Game::~Game() = default;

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
    // Read here, once: a skin table that does not read stops the start with its one line.
    SkinTable::addProviderTo(*s.assets);
    s.assets->require<SkinTable>(SkinTable::kName);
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
