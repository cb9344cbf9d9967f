#include "platform/render/Window.h"

#include <SDL.h>

#include <cmath>
#include <stdexcept>

#include "platform/input/SdlInput.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Browser.h"
#endif

namespace lh {

Window::Window(const std::string& title, int width, int height) {
    // Before video starts: Windows otherwise scales a "DPI unaware" window up and blurs it.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());

    int w = width, h = height;
#ifdef __EMSCRIPTEN__
    // The page's style sizes the canvas to the whole page; the window takes that size, and SDL
    // follows the page's size from then on (the play area is letterboxed inside, as on a desktop).
    if (w <= 0 || h <= 0) {
        if (auto css = browser::canvasCssSize()) {
            w = css->first;
            h = css->second;
        }
    }
#endif
    if (w <= 0 || h <= 0) {
        SDL_Rect usable{0, 0, 540, 1000};
        SDL_GetDisplayUsableBounds(0, &usable);
        h = std::max(320, static_cast<int>(static_cast<float>(usable.h) * 0.9f));
        w = h * kPlayAspectW / kPlayAspectH;
    }
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        std::string err = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("cannot open the window: " + err);
    }
    SDL_SetWindowMinimumSize(window_, 180, 320);
}

Window::~Window() {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PixelSize Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

PixelSize Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {w, h};
}

PixelRect Window::playArea() const {
    PixelSize d = drawableSize();
    return fitPlayArea(d.width, d.height);
}

void Window::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::setPauseFlags(bool focusLost, bool minimized, bool background) {
    const bool was = paused();
    focusLost_ = focusLost;
    minimized_ = minimized;
    background_ = background;
    if (paused() != was && pauseHandler_) pauseHandler_(paused());
}

namespace {

// Mouse events come in the desktop's units; the play area is measured in drawable pixels. On a
// high-density display the two differ, so events are scaled to pixels before Input sees them.
SDL_Event toPixels(const SDL_Event& in, float sx, float sy) {
    SDL_Event e = in;
    auto scale = [](Sint32 v, float s) { return static_cast<Sint32>(std::lround(static_cast<float>(v) * s)); };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.button.x = scale(e.button.x, sx);
            e.button.y = scale(e.button.y, sy);
            break;
        case SDL_MOUSEMOTION:
            e.motion.x = scale(e.motion.x, sx);
            e.motion.y = scale(e.motion.y, sy);
            break;
        default: break;
    }
    return e;
}

}  // namespace

void Window::pumpEvents(Input& input) {
    const PixelSize win = windowSize();
    const PixelSize px = drawableSize();
    const PixelRect area = fitPlayArea(px.width, px.height);
    ViewportMapping map;
    map.viewportX = area.x;
    map.viewportY = area.y;
    map.viewportW = area.w;
    map.viewportH = area.h;
    // Fingers come normalised over the window, so the drawable's size turns them into pixels.
    map.windowW = px.width;
    map.windowH = px.height;
    const float sx = win.width > 0 ? static_cast<float>(px.width) / static_cast<float>(win.width) : 1.0f;
    const float sy = win.height > 0 ? static_cast<float>(px.height) / static_cast<float>(win.height) : 1.0f;

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: closeRequested_ = true; break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: setPauseFlags(true, minimized_, background_); break;
                    case SDL_WINDOWEVENT_MINIMIZED: setPauseFlags(focusLost_, true, background_); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED: setPauseFlags(focusLost_, false, background_); break;
                    // Focus back means the window is in front again, whatever came before.
                    case SDL_WINDOWEVENT_FOCUS_GAINED: setPauseFlags(false, false, false); break;
                    default: break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND: setPauseFlags(focusLost_, minimized_, true); break;
            case SDL_APP_DIDENTERFOREGROUND: setPauseFlags(focusLost_, minimized_, false); break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 && e.key.repeat == 0) toggleFullscreen();
                break;
            default: break;
        }
        handleSdlEvent(input, toPixels(e, sx, sy), map);
    }
}

}  // namespace lh
