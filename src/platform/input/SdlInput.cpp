#include "platform/input/SdlInput.h"

#include <SDL.h>

#include "platform/input/Input.h"

namespace lh {

namespace {

Vec2 toPlayArea(float windowX, float windowY, const ViewportMapping& map) {
    return {windowX - static_cast<float>(map.viewportX),
            static_cast<float>(map.viewportH) - (windowY - static_cast<float>(map.viewportY))};
}

Vec2 touchToPlayArea(const SDL_TouchFingerEvent& e, const ViewportMapping& map) {
    // Finger positions are normalised over the whole window.
    return toPlayArea(e.x * static_cast<float>(map.windowW), e.y * static_cast<float>(map.windowH), map);
}

Key toKey(SDL_Keycode code) {
    switch (code) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_e: return Key::E;
        case SDLK_F11: return Key::F11;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // a phone's back button asks for what Escape asks for on a desktop
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        default: return Key::Other;
    }
}

// SDL also reports every touch as a mouse event; those would count a finger twice.
bool fromTouch(Uint32 mouseWhich) { return mouseWhich == SDL_TOUCH_MOUSEID; }

}  // namespace

void handleSdlEvent(Input& input, const SDL_Event& event, const ViewportMapping& map) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& b = event.button;
            // While a finger drives the pointer, the mouse does not take it over.
            if (fromTouch(b.which) || b.button != SDL_BUTTON_LEFT || input.pointerFinger()) return;
            const Vec2 p = toPlayArea(static_cast<float>(b.x), static_cast<float>(b.y), map);
            if (event.type == SDL_MOUSEBUTTONDOWN)
                input.pointerDown(p);
            else
                input.pointerUp(p);
            return;
        }
        case SDL_MOUSEMOTION: {
            const SDL_MouseMotionEvent& m = event.motion;
            if (fromTouch(m.which) || input.pointerFinger()) return;
            input.pointerMove(toPlayArea(static_cast<float>(m.x), static_cast<float>(m.y), map));
            return;
        }
        case SDL_FINGERDOWN: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            // Only a finger on an idle pointer takes it: neither a second finger nor a finger
            // while the mouse button is held.
            if (input.pointerHeld()) return;
            input.setPointerFinger(f.fingerId);
            input.pointerDown(touchToPlayArea(f, map));
            return;
        }
        case SDL_FINGERMOTION: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            if (input.pointerFinger() != f.fingerId) return;
            input.pointerMove(touchToPlayArea(f, map));
            return;
        }
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            if (input.pointerFinger() != f.fingerId) return;
            input.setPointerFinger(std::nullopt);
            input.pointerUp(touchToPlayArea(f, map));
            return;
        }
        case SDL_KEYDOWN:
            // Held keys repeat; a press is the first event only.
            if (event.key.repeat == 0) input.keyDown(toKey(event.key.keysym.sym));
            return;
        default: return;
    }
}

}  // namespace lh
