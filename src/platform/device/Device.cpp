/*
 * Carries out buzzes, screen-awake requests and display queries through the browser or SDL, chosen
 * at compile time. Requests are recorded before the backend is checked, so a headless device keeps
 * its counts and screen state without touching hardware. Natively, the first buzz opens the haptic
 * device and the destructor closes it.
 */
#include "platform/device/Device.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include "platform/web/Browser.h"
#endif

namespace lh {

namespace {
// A launch is a tick under the thumb; a death a thud that is felt through a case.
constexpr int kLaunchMs = 15;
constexpr int kDeathMs = 70;
constexpr float kLaunchStrength = 0.35f;
constexpr float kDeathStrength = 0.9f;
}  // namespace

Device::Device(Backend backend) : backend_(backend) {}

Device::~Device() {
    if (backend_ != Backend::Native) return;
#ifndef __EMSCRIPTEN__
    if (haptic_) SDL_HapticClose(static_cast<SDL_Haptic*>(haptic_));
    if (hapticTried_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    if (screenOn_) SDL_EnableScreenSaver();
#endif
}

void Device::buzz(Buzz kind) {
    (kind == Buzz::Launch ? launches_ : deaths_) += 1;
    if (backend_ != Backend::Native) return;
    const int ms = kind == Buzz::Launch ? kLaunchMs : kDeathMs;
#ifdef __EMSCRIPTEN__
    browser::vibrate(ms);
#else
    // Tried once, whether or not it succeeds, so a machine without rumble does not repeat the
    // search at every buzz.
    if (!hapticTried_) {
        hapticTried_ = true;
        // A device without rumble (most desktops) simply has none: nothing to say about it.
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0 && SDL_NumHaptics() > 0) {
            SDL_Haptic* h = SDL_HapticOpen(0);
            if (h && SDL_HapticRumbleInit(h) == 0)
                haptic_ = h;
            else if (h)
                SDL_HapticClose(h);
        }
    }
    if (haptic_)
        SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(haptic_), kind == Buzz::Launch ? kLaunchStrength : kDeathStrength,
                             static_cast<Uint32>(ms));
#endif
}

Device::Insets Device::safeInsets() const {
    // A set override wins on either backend. Headless without one, `override_` still holds its
    // zeros.
    if (hasOverride_ || backend_ != Backend::Native) return override_;
#ifdef __EMSCRIPTEN__
    const browser::SafeArea a = browser::safeArea();
    return {a.left, a.right, a.top, a.bottom};
#else
    return {};
#endif
}

float Device::pixelsPerInch() const {
    constexpr float kUnknownPpi = 96;
    if (backend_ != Backend::Native) return kUnknownPpi;
#ifdef __EMSCRIPTEN__
    // A pixel ratio of 2 gives 192.
    return kUnknownPpi * browser::devicePixelRatio();
#else
    float diagonal = 0, horizontal = 0, vertical = 0;
    // A nonzero result means the query failed; a density of zero or less is no answer either.
    if (SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical) != 0 || horizontal <= 0) return kUnknownPpi;
    return horizontal;
#endif
}

void Device::keepScreenOn(bool on) {
    // The state starts as false, so a first call with false does nothing.
    if (on == screenOn_) return;
    screenOn_ = on;
    if (backend_ != Backend::Native) return;
#ifdef __EMSCRIPTEN__
    browser::keepScreenOn(on);
#else
    if (on)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
#endif
}

}  // namespace lh
