#pragma once

namespace lh {

/// What a phone does for the hand besides the picture and the sound: a buzz, and keeping its
/// screen awake. In the browser: `navigator.vibrate` and the Screen Wake Lock where the browser has
/// them; natively: SDL's rumble on the first device that has one, and the screen saver held off;
/// headless: nothing but the count, which tests read.
class Device {
public:
    enum class Buzz { Launch, Death };
    enum class Backend { Native, Headless };

    explicit Device(Backend backend);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    /// A short buzz for a launch, a firmer one for a death.
    void buzz(Buzz kind);
    /// Holds the screen awake (or lets it dim again). Repeated calls with the same value cost nothing.
    void keepScreenOn(bool on);

    /// How far in from each edge of the screen (drawable pixels) the screen can be seen and
    /// touched whole: a notch, rounded corners, a home bar. The page's `env(safe-area-inset-*)`;
    /// zero natively (SDL 2 has no such query) and headless, unless a test sets it.
    struct Insets {
        float left = 0, right = 0, top = 0, bottom = 0;
        bool operator==(const Insets&) const = default;
    };
    Insets safeInsets() const;
    void setSafeInsets(const Insets& insets) {
        override_ = insets;
        hasOverride_ = true;
    }
    /// The screen's pixels per inch (96 where it cannot be asked), for sizes a finger must hit.
    float pixelsPerInch() const;

    int buzzes(Buzz kind) const { return kind == Buzz::Launch ? launches_ : deaths_; }
    bool screenKeptOn() const { return screenOn_; }

private:
    Backend backend_;
    int launches_ = 0;
    int deaths_ = 0;
    bool screenOn_ = false;
    Insets override_;
    bool hasOverride_ = false;
#ifndef __EMSCRIPTEN__
    void* haptic_ = nullptr;  // SDL_Haptic, opened at the first buzz
    bool hapticTried_ = false;
#endif
};

}  // namespace lh
