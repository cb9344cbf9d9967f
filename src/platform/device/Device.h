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

    int buzzes(Buzz kind) const { return kind == Buzz::Launch ? launches_ : deaths_; }
    bool screenKeptOn() const { return screenOn_; }

private:
    Backend backend_;
    int launches_ = 0;
    int deaths_ = 0;
    bool screenOn_ = false;
    void* haptic_ = nullptr;  // SDL_Haptic, opened at the first buzz
    bool hapticTried_ = false;
};

}  // namespace lh
