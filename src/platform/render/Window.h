#pragma once
#include <functional>
#include <string>

#include "platform/render/PlayArea.h"
#include "platform/render/RenderTarget.h"

struct SDL_Window;

namespace lh {

class Input;

/// The game's window: resizable, sharp on high-density displays (drawn at the drawable's full
/// pixel size), the 9:16 play area letterboxed in whatever shape it is given. F11 switches
/// between a window and the whole desktop.
///
/// The engine pumps it once a frame. It stops advancing frames while paused(): the window lost
/// its focus, was minimised, or the app went to the background. The pause handler hears every
/// change of that state, so the game can save when it is sent away.
class Window {
public:
    /// Starts SDL's video; throws std::runtime_error when no window can be made. The size is in
    /// the desktop's units; 0 picks a portrait window about as tall as the desktop allows.
    explicit Window(const std::string& title = "Lilyhop", int width = 0, int height = 0);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Handles every waiting event. Pointer and key events go on to `input` in play-area pixels
    /// of the drawable, the units the renderer and cameras use. Call after Input::beginFrame.
    void pumpEvents(Input& input);

    /// The window was closed or the program asked to quit.
    bool closeRequested() const { return closeRequested_; }
    void requestClose() { closeRequested_ = true; }

    bool paused() const { return focusLost_ || minimized_ || background_; }
    /// Called with true when the game goes to the background (or loses focus), false when it
    /// comes back.
    void setPauseHandler(std::function<void(bool paused)> handler) { pauseHandler_ = std::move(handler); }

    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }

    /// Size in the desktop's units (what mouse events use) and in pixels.
    PixelSize windowSize() const;
    PixelSize drawableSize() const;
    /// Where the play area sits in the drawable, in pixels.
    PixelRect playArea() const;

    SDL_Window* sdlWindow() const { return window_; }

private:
    void setPauseFlags(bool focusLost, bool minimized, bool background);

    SDL_Window* window_ = nullptr;
    bool closeRequested_ = false;
    bool focusLost_ = false;
    bool minimized_ = false;
    bool background_ = false;
    bool fullscreen_ = false;
    std::function<void(bool)> pauseHandler_;
};

}  // namespace lh
