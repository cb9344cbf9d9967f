#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RenderTarget.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Services.h"
#include "platform/time/FrameSamples.h"

namespace lh {

class Scene;
class InputScript;
class PictureLibrary;
class Window;
struct FrameTime;

struct EngineOptions {
    bool headless = true;
    std::string assetDir;        // empty: the build's asset directory
    std::string dataDir;         // empty: the per-user data directory
    uint64_t seed = 1;
    bool offscreen = false;      // headless with a real (software) renderer, for screenshots
    int screenWidth = 540;       // play-area pixels when headless or offscreen
    int screenHeight = 960;
    bool windowAtScreenSize = false;  // windowed: open the window that size (a replay's play area)
    std::string waveFile;        // capture the mix into this WAV file (headless)
    /// Keep the last frame of run() for a screenshot: offscreen, only that frame is drawn;
    /// windowed, only that frame is read back (every frame when run() has no frame count).
    bool keepLastFrame = false;
    std::string cacheDir;  // rendered sounds and rasters kept between runs; empty: none
    std::string prerenderedDir;  // read-only entries made when the game was built (with a cacheDir)
    /// The advertising placements the game shows; the advertising service reports each ready.
    std::vector<std::string> adPlacements;
    /// A PEM file of certificates the HTTP client trusts besides the system's.
    std::string httpCaFile;
    /// Pictures the game makes at load (given the picture library and the asset directory). A
    /// window takes a while to open, mostly in the display's and the driver's own work: a windowed
    /// engine makes them on a thread of its own meanwhile, and the library is its alone until the
    /// renderer is made; an error it throws comes out of the engine's construction. Headless
    /// engines leave it to the game (`picturesMade` stays false).
    std::function<void(PictureLibrary&, const std::string& assetDir)> makePictures;
};

/// Owns every platform kind and runs the frame in the order the game relies on:
/// clock, input, starts, fixed steps (fixedUpdate, physics, events), pointer presses on
/// colliders, starts again and update, routines, tweens, animations, lateUpdate, render, end of
/// frame.
class Engine {
public:
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Services& services() { return services_; }
    Scene& scene() { return *scene_; }
    const EngineOptions& options() const { return options_; }

    /// Runs one frame. Windowed, the frame time is measured (capped at 0.1 s); headless it is
    /// exactly 1/60 s.
    void frame();
    /// Runs frames until `frames` have run (0 = until the window closes). In the browser the
    /// page's animation frames run them: run() returns at once, and the frames (and the suspend
    /// hook after the last) follow, so the engine must outlive the call.
    void run(uint64_t frames);
    bool quitRequested() const;
    void requestQuit() { quit_ = true; }

    /// Scripted input applied at the start of each frame (headless runs, tests, autoplay).
    void setInputScript(InputScript* script) { script_ = script; }
    /// Called at the start of each frame after the input is fed, before any handler; the
    /// autoplayer drives the pointer from here.
    void setInputHook(std::function<void(uint64_t frame)> hook) { inputHook_ = std::move(hook); }
    /// A replay's clock: each frame's time (seconds, by frame number) comes from here instead of
    /// the clock. Windowed, the frames are shown at that pace and the window's own pointer and
    /// keys are ignored.
    void setFrameTimeSource(std::function<float(uint64_t frame)> source) { frameTimeSource_ = std::move(source); }
    /// Headless: the play area takes this size from now on, as a window's would when resized.
    void resizeHeadless(PixelSize size);
    /// Called after each frame has ended (observers that count what happened, reports).
    void addFrameObserver(std::function<void(uint64_t frame)> observer) { observers_.push_back(std::move(observer)); }
    /// Called after each fixed step with the wall time it took (fixedUpdate, the physics step,
    /// following bodies, events): benchmarks weigh the step with it.
    void setFixedStepObserver(std::function<void(std::chrono::nanoseconds)> observer) {
        fixedStepObserver_ = std::move(observer);
    }
    /// Called when the program goes to the background or is about to end (the game saves).
    void setSuspendHook(std::function<void()> hook) { suspendHook_ = std::move(hook); }
    /// Called when the window loses the player (focus, minimised, background) with true, and
    /// when it has them back with false. The frame it pauses in is drawn once more after the
    /// hook, so what the hook shows (a "Paused" page) is what stays on the screen.
    void setPauseHook(std::function<void(bool)> hook) { pauseHook_ = std::move(hook); }

    /// The game's window, or nothing when it runs headless.
    Window* window() const;
    /// Lays the screens out inside the device's safe area (done every windowed frame; headless
    /// runs call it after setting the device's insets).
    void applySafeArea();

    /// The screen point (play-area pixels) mapped into the world through the main camera.
    std::optional<Vec3> screenToWorld(Vec2 screen, float z = 0) const;

    /// Frame durations measured so far, milliseconds, evenly sampled over the whole run; the
    /// input hook's time is not counted.
    const std::vector<float>& frameMillis() const { return frameMillis_.samples(); }
    uint64_t frameCount() const;
    bool screenshot(const std::string& pngPath);
    /// The options' pictures were made while the window opened.
    bool picturesMade() const { return picturesMade_; }

private:
    void fixedSteps();
    /// A window's frame time: whole ticks since the last frame, capped.
    float measuredFrameTime();
    /// Waits until a replayed frame of `dt` seconds is due.
    float pacedFrameTime(float dt);
    void routePointer();
    /// Windowed: applies the clock's vertical sync and waits out the rest of the frame's share
    /// of its target frame rate.
    void pace(std::chrono::steady_clock::time_point frameBegin);

    EngineOptions options_;
    bool picturesMade_ = false;
    Services services_;
    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<Scene> scene_;
    Scene* sceneRaw_ = nullptr;
    InputScript* script_ = nullptr;
    std::function<void(uint64_t)> inputHook_;
    std::function<float(uint64_t)> frameTimeSource_;
    std::function<void()> suspendHook_;
    std::function<void(bool)> pauseHook_;
    std::function<void(std::chrono::nanoseconds)> fixedStepObserver_;
    std::vector<std::function<void(uint64_t)>> observers_;
    EntityRef pressed_;
    double accumulator_ = 0;
    bool quit_ = false;
    bool wasPaused_ = false;
    bool vSyncApplied_ = true;  // the window's renderer is made waiting for the display
    bool headlessResized_ = false;
    std::chrono::steady_clock::time_point lastFrame_;
    FrameSamples frameMillis_;
};

}  // namespace lh
