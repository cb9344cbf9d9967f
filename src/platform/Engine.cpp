#include "platform/Engine.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

#include "platform/ads/LocalAdService.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioVoice.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/net/HttpClient.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/AnimationStep.h"
#include "platform/render/Camera.h"
#include "platform/render/PictureLibrary.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/review/LocalReviewService.h"
#include "platform/scene/ProgramState.h"
#include "platform/scene/RoutineScheduler.h"
#include "platform/scene/Scene.h"
#include "platform/storage/CacheDir.h"
#include "platform/storage/SettingsStore.h"
#include "platform/storage/Storage.h"
#include "platform/time/FrameTime.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Canvas.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Browser.h"
#endif

namespace lh {

struct Engine::Parts {
    Random random;
    ProgramState state;
    FrameTime time;
    RoutineScheduler routines;
    TweenManager tweens;
    PhysicsWorld physics;
    Input input;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<CacheDir> cache;
    std::unique_ptr<SettingsStore> settings;
    TypeRegistry types;
    std::unique_ptr<AssetLibrary> assets;
    std::unique_ptr<AudioSystem> audio;
    std::unique_ptr<PictureLibrary> pictures;
    ClipLibrary clips;
    Canvas canvas;
    std::unique_ptr<AdService> ads;
    std::unique_ptr<ReviewService> review;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<Device> device;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
};

Engine::Engine(EngineOptions options) : options_(std::move(options)), parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    p.random.seed(options_.seed);
    std::string dataDir = options_.dataDir.empty() ? Storage::defaultDataDir() : options_.dataDir;
    p.storage = std::make_unique<Storage>(dataDir);
    // Two games on one directory would each write what they loaded, and the last writer would
    // lose the other's run: the second one plays without saving.
    if (std::string why; !p.storage->lock(&why)) debugLog::line(why);
    p.settings = std::make_unique<SettingsStore>(*p.storage);
    std::string assetDir = options_.assetDir.empty() ? std::string(LILYHOP_ASSET_DIR) : options_.assetDir;
    p.assets = std::make_unique<AssetLibrary>(assetDir, p.types);

    AudioMode mode = !options_.waveFile.empty() ? AudioMode::Capture
                     : options_.headless        ? AudioMode::Null
                                                : AudioMode::Device;
    p.audio = makeAudioSystem(mode, options_.waveFile);

    p.cache = std::make_unique<CacheDir>(options_.cacheDir);
    p.cache->addReadOnly(options_.prerenderedDir);
    p.pictures = std::make_unique<PictureLibrary>(assetDir);
    p.pictures->addProviderTo(*p.assets);
    p.clips.setCache(p.cache.get());
    p.clips.addProviderTo(*p.assets, assetDir, p.audio.get());
    // Opening a window and its renderer is mostly waiting on the display: the sound table reads
    // meanwhile, the music last, which the first frame does not wait for (it starts when made).
    // Headless runs keep the one thread they always had, and every sound from the first frame.
    if (!options_.headless) p.clips.prefetchMusicLast(assetDir, p.audio.get());
    // The game's own pictures, made meanwhile too; nothing else touches the library until the
    // renderer is there.
    std::thread makingPictures;
    std::exception_ptr picturesFailed;
    // A window that fails to open throws past the join below: the thread is waited for then.
    struct JoinAtEnd {
        std::thread& thread;
        ~JoinAtEnd() {
            if (thread.joinable()) thread.join();
        }
    } joinAtEnd{makingPictures};
#ifndef __EMSCRIPTEN__
    if (!options_.headless && options_.makePictures) {
        try {
            makingPictures = std::thread([&, assetDir] {
                try {
                    options_.makePictures(*p.pictures, assetDir);
                } catch (...) {
                    picturesFailed = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: the game makes them at load as headless.
        }
    }
#endif

    if (options_.headless) {
        p.renderer = options_.offscreen ? Renderer::makeOffscreen(options_.screenWidth, options_.screenHeight)
                                        : Renderer::makeNull(options_.screenWidth, options_.screenHeight);
    } else {
        p.window = options_.windowAtScreenSize
                       ? std::make_unique<Window>("Lilyhop", options_.screenWidth, options_.screenHeight)
                       : std::make_unique<Window>("Lilyhop");
        p.renderer = Renderer::makeForWindow(*p.window);
    }
    p.renderer->setRasterCache(p.cache.get());
    if (makingPictures.joinable()) {
        makingPictures.join();
        if (picturesFailed) std::rethrow_exception(picturesFailed);
        picturesMade_ = true;
    }

    services_.random = &p.random;
    services_.state = &p.state;
    services_.time = &p.time;
    services_.routines = &p.routines;
    services_.tweens = &p.tweens;
    services_.physics = &p.physics;
    services_.input = &p.input;
    services_.audio = p.audio.get();
    services_.renderer = p.renderer.get();
    services_.storage = p.storage.get();
    services_.settings = p.settings.get();
    services_.types = &p.types;
    services_.assets = p.assets.get();
    services_.pictures = p.pictures.get();
    services_.clips = &p.clips;
    services_.canvas = &p.canvas;
    p.canvas.setScreenSize(p.renderer->screenSize());
    // The house advertisement stands in for a network's SDK; it serves every placement.
    LocalAdOptions adOptions;
    adOptions.placements = options_.adPlacements;
    p.ads = std::make_unique<LocalAdService>(p.pictures.get(), p.renderer->screenSize(), adOptions);
    services_.ads = p.ads.get();
    p.review = std::make_unique<LocalReviewService>(p.storage.get(), p.renderer->screenSize());
    services_.review = p.review.get();
    HttpClientOptions httpOptions;
    httpOptions.caFile = options_.httpCaFile;
    p.http = std::make_unique<HttpClient>(httpOptions);
    services_.http = p.http.get();
    p.device = std::make_unique<Device>(options_.headless ? Device::Backend::Headless : Device::Backend::Native);
    services_.device = p.device.get();
    Scene* const* scene = &sceneRaw_;
    p.renderer->setCanvasHook([this, scene](RenderTarget& target) {
        parts_->canvas.draw(**scene, target);
        if (services_.review) services_.review->draw(target);
        if (services_.ads) services_.ads->draw(target);  // a showing advertisement covers everything
    });
    scene_ = std::make_unique<Scene>(services_);
    sceneRaw_ = scene_.get();
    lastFrame_ = std::chrono::steady_clock::now();
#ifdef __EMSCRIPTEN__
    // A hidden page gets no more frames, and may be closed without another word: the game
    // saves when it goes out of sight, as it does when a window goes to the background.
    if (p.window)
        browser::onPageHide([this] {
            if (suspendHook_) suspendHook_();
        });
#endif
}

Engine::~Engine() {
    // Components talk to the services while they go: the scene goes first.
    scene_.reset();
}

uint64_t Engine::frameCount() const { return parts_->time.frameCount; }

bool Engine::quitRequested() const { return quit_ || (parts_->window && parts_->window->closeRequested()); }

Window* Engine::window() const { return parts_->window.get(); }

void Engine::applySafeArea() {
    Parts& p = *parts_;
    if (!p.device) return;
    const Device::Insets in = p.device->safeInsets();
    PixelSize whole = p.renderer->screenSize();
    PixelRect area{0, 0, whole.width, whole.height};
    if (p.window) {
        whole = p.window->drawableSize();
        area = p.window->playArea();
    }
    // The insets are the screen's; the play area may not reach an edge (a strip on a phone on its
    // side), and then that edge takes nothing from it.
    const float right = static_cast<float>(whole.width - area.x - area.w);
    const float bottom = static_cast<float>(whole.height - area.y - area.h);
    p.canvas.setSafeInsets(in.left - static_cast<float>(area.x), in.right - right, in.top - static_cast<float>(area.y),
                           in.bottom - bottom);
}

std::optional<Vec3> Engine::screenToWorld(Vec2 screen, float z) const {
    const Camera* cam = scene_->find<Camera>();
    if (!cam) return std::nullopt;
    return cam->screenToWorld(screen, z);
}

void Engine::frame() {
    Parts& p = *parts_;
    auto begin = std::chrono::steady_clock::now();

    // 1. Clock.
    float dt = 1.0f / 60.0f;
    if (p.window) {
        p.input.beginFrame();
        // A replay's window only shows the run: its own pointer and keys play no part in it.
        Input ignored;
        p.window->pumpEvents(frameTimeSource_ ? ignored : p.input);
        if (p.window->paused()) {
            // In the background the game stands still; the frame after coming back
            // must not see the whole pause as one long frame.
            if (!wasPaused_) {
                if (suspendHook_) suspendHook_();
                if (pauseHook_) {
                    pauseHook_(true);
                    p.renderer->render(*scene_);
                }
            }
            wasPaused_ = true;
#ifndef __EMSCRIPTEN__
            // The browser paces its frames itself (and a wait there would spin, not sleep).
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
#endif
            lastFrame_ = std::chrono::steady_clock::now();
            return;
        }
        if (wasPaused_ && pauseHook_) pauseHook_(false);
        wasPaused_ = false;
        applySafeArea();
        dt = frameTimeSource_ ? pacedFrameTime(frameTimeSource_(p.time.frameCount + 1)) : measuredFrameTime();
    } else {
        // 2. Input (headless): only what a script, the autoplayer or a replay feeds.
        p.input.beginFrame();
        if (frameTimeSource_) dt = frameTimeSource_(p.time.frameCount + 1);
    }
    p.time.deltaTime = dt;
    p.time.time += dt;
    ++p.time.frameCount;
    // A wait started by any handler of this frame, a physics step's or a press's included,
    // counts from this frame's clock.
    p.routines.setNow(p.time.time);
    if (script_) script_->apply(p.time.frameCount, p.input);
    // Whoever drives the input from here (the autoplayer, a replay) stands in for the player's
    // hand: its time is not the game's, and is left out of the frame's cost.
    std::chrono::steady_clock::duration driver{};
    if (inputHook_) {
        const auto hookBegin = std::chrono::steady_clock::now();
        inputHook_(p.time.frameCount);
        driver = std::chrono::steady_clock::now() - hookBegin;
    }

    // 3. First-frame handlers.
    scene_->runStarts();
    // 4. Fixed steps.
    fixedSteps();
    // 5. Presses and releases on colliders.
    routePointer();
    // 6. Starts of behaviours created since, then update. The services' results arrive first.
    scene_->runStarts();
    if (services_.ads) services_.ads->update(dt);
    if (services_.review) services_.review->update(dt);
    if (services_.http) services_.http->update();
    if (p.clips.musicPending())
        for (const AudioClip* clip : p.clips.arrive())
            for (AudioVoice* voice : scene_->findAll<AudioVoice>()) voice->clipArrived(clip);
    scene_->runUpdate();
    // 7. Routines.
    p.routines.tick(p.time.time);
    // 8. Tweens.
    p.tweens.update(dt);
    // Animations and particles advance before lateUpdate, so that followers placed there see
    // where the animated things are this frame.
    p.renderer->fitCameras(*scene_);
    advanceAnimation(*scene_, dt, *services_.random);
    // 9. Late update.
    scene_->runLateUpdate();
    // 10. Render.
    p.renderer->render(*scene_);
    // A window's canvas takes a new size as it is drawn; headless, nothing draws it.
    if (headlessResized_) p.canvas.setScreenSize(p.renderer->screenSize());
    // The game's own sound steps back while an advertisement has the screen.
    p.audio->duck(services_.ads && services_.ads->isShowing(), dt);
    p.audio->update(p.time.frameCount, dt);
    // 11. End of frame.
    scene_->endFrame();
    for (auto& observe : observers_) observe(p.time.frameCount);

    frameMillis_.add(
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - begin - driver).count());
    // The frame's cost is measured without the wait that paces it.
    if (p.window) pace(begin);
}

void Engine::pace(std::chrono::steady_clock::time_point frameBegin) {
#ifdef __EMSCRIPTEN__
    // The browser's animation frames are the pace: a frame never waits inside the page.
    (void)frameBegin;
    return;
#endif
    Parts& p = *parts_;
    if (p.time.vSync != vSyncApplied_) {
        p.renderer->setVSync(p.time.vSync);
        vSyncApplied_ = p.time.vSync;
    }
    if (p.time.targetFrameRate <= 0) return;
    // The rest of the frame's share is slept away: a fast machine runs no faster than the target.
    const auto share = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / p.time.targetFrameRate));
    std::this_thread::sleep_until(frameBegin + share);
}

float Engine::measuredFrameTime() {
    using Tick = std::chrono::duration<int64_t, std::ratio<1, FrameTime::kTicksPerSecond>>;
    const auto now = std::chrono::steady_clock::now();
    const int64_t elapsed = std::chrono::duration_cast<Tick>(now - lastFrame_).count();
    uint32_t ticks = FrameTime::kMaxTicks;
    if (elapsed >= static_cast<int64_t>(FrameTime::kMaxTicks)) {
        lastFrame_ = now;
    } else {
        // What is left of a tick goes to the next frame, so the game's clock keeps up with the
        // wall's. A frame never lasts no time at all.
        ticks = static_cast<uint32_t>(std::max<int64_t>(1, elapsed));
        lastFrame_ += Tick(ticks);
    }
    return FrameTime::fromTicks(ticks);
}

float Engine::pacedFrameTime(float dt) {
    const auto due =
        lastFrame_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<float>(dt));
    const auto now = std::chrono::steady_clock::now();
#ifndef __EMSCRIPTEN__
    if (due > now) std::this_thread::sleep_until(due);
#endif
    // Behind (a slow machine): show the rest at its own pace rather than rush to catch up.
    lastFrame_ = std::max(due, now);
    return dt;
}

void Engine::resizeHeadless(PixelSize size) {
    if (parts_->window) return;
    parts_->renderer->setNullSize(size);
    headlessResized_ = true;
}

void Engine::fixedSteps() {
    Parts& p = *parts_;
    accumulator_ += p.time.deltaTime;
    // A small tolerance: 1/60 s frames must give exactly five steps in six frames, not
    // lose one to rounding now and then.
    while (accumulator_ + 1e-7 >= FrameTime::kFixedStep) {
        accumulator_ -= FrameTime::kFixedStep;
        ++p.time.fixedStepCount;
        p.time.inFixedStep = true;
        const auto stepBegin = fixedStepObserver_ ? std::chrono::steady_clock::now() : lastFrame_;
        scene_->runFixedUpdate();
        p.physics.step(*scene_);
        if (fixedStepObserver_) fixedStepObserver_(std::chrono::steady_clock::now() - stepBegin);
        p.time.inFixedStep = false;
    }
}

void Engine::routePointer() {
    Parts& p = *parts_;
    // A showing advertisement or an open rating dialog takes the pointer; the game sees none of it.
    AdService* ads = services_.ads;
    ReviewService* review = services_.review;
    const bool adTakes = (ads && ads->wantsPointer()) || (review && review->wantsPointer());
    if (ads && ads->wantsPointer())
        ads->handlePointer(p.input);
    else if (review && review->wantsPointer())
        review->handlePointer(p.input);
    if (p.input.pointerWentDown() && !adTakes) {
        pressed_ = nullptr;
        // A press on a button or a page belongs to it alone, not also to the slingshot under it.
        const bool screensTake = p.canvas.takesPress(*scene_, p.input.pointerPosition());
        if (auto world = screensTake ? std::nullopt : screenToWorld(p.input.pointerPosition())) {
            // The topmost collider under the pointer: the one nearest the camera.
            Collider* best = nullptr;
            for (Collider* c : p.physics.overlapPoint(world->xy()))
                if (!best || c->entity().position().z < best->entity().position().z) best = c;
            if (best) {
                pressed_ = best->entity().ref();
                for (auto& comp : best->entity().components())
                    if (Behaviour* b = comp->asBehaviour(); b && b->isActiveAndEnabled()) b->onPointerDown();
            }
        }
    }
    if (!adTakes) p.canvas.handlePointer(*scene_, p.input);
    // A press the game took before an advertisement appeared still gets its release.
    if (p.input.pointerWentUp()) {
        if (Entity* e = pressed_.get()) {
            for (auto& comp : e->components())
                if (Behaviour* b = comp->asBehaviour(); b && b->isActiveAndEnabled()) b->onPointerUp();
        }
        pressed_ = nullptr;
    }
}

void Engine::run(uint64_t frames) {
    Renderer& renderer = *parts_->renderer;
    // Only the last frame is written, so only the last frame is painted (offscreen) or read
    // back (windowed). Without a frame count the last one is not known in advance.
    const bool lastKnown = frames > 0;
    if (options_.keepLastFrame) {
        renderer.setDrawOnlyKeptFrames(lastKnown);
        renderer.setKeepLastFrame(!lastKnown);
    }
#ifdef __EMSCRIPTEN__
    // In a page the browser calls each frame, and run() returns before the first: nothing may
    // block the page's only thread.
    (void)renderer;
    browser::runFrames(
        [this, frames] {
            if (quitRequested() || (frames > 0 && parts_->time.frameCount >= frames)) return false;
            frame();
            return true;
        },
        [this] {
            if (suspendHook_) suspendHook_();
        });
    return;
#endif
    while (!quitRequested() && (frames == 0 || parts_->time.frameCount < frames)) {
        if (options_.keepLastFrame && lastKnown && parts_->time.frameCount + 1 == frames) renderer.keepNextFrame();
        frame();
    }
    if (suspendHook_) suspendHook_();
}

bool Engine::screenshot(const std::string& pngPath) { return parts_->renderer->screenshot(pngPath); }

}  // namespace lh
