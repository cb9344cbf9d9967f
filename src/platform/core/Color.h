/*
 * Holds a colour as four floats and converts it to and from bytes. Values outside 0..1 are stored
 * as given and clamped only when read back as bytes.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace lh {

/// Linear 0..1 channels, straight (not premultiplied) alpha.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr bool operator==(const Color&) const = default;
    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }

    static constexpr Color rgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    uint8_t r8() const { return to8(r); }
    uint8_t g8() const { return to8(g); }
    uint8_t b8() const { return to8(b); }
    uint8_t a8() const { return to8(a); }

    /// "#RRGGBB", "#RRGGBBAA" or one of the usual colour names ("red", "orange", ...).
    static std::optional<Color> parse(std::string_view text);

private:
    // Adding 0.5 makes the truncating cast round to nearest: 0.5 becomes 128, and 1 becomes 255.5,
    // cut to 255.
    static uint8_t to8(float v) {
        v = v < 0 ? 0 : (v > 1 ? 1 : v);
        return static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
};

// t is not clamped, so values outside 0..1 extrapolate. Alpha blends like the other channels and
// does not weight them.
constexpr Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace lh
