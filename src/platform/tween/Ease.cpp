#include "platform/tween/Ease.h"

#include <array>
#include <cctype>
#include <cmath>

namespace lh {

namespace {

// Computed in double: the curves raise small numbers to high powers and subtract values near
// 1, where float would drift visibly at the ends of long tweens.
constexpr double kPiD = 3.14159265358979323846;

// Back: the overshoot constant gives a 10 % overshoot; the in-out form scales it by 1.525 so
// that each half overshoots by the same amount.
constexpr double kBack = 1.70158;
constexpr double kBackInOut = kBack * 1.525;

// Elastic: a period of 0.3 of the tween (0.45 for in-out) with amplitude 1, written as the
// angular step per unit of t.
constexpr double kElastic = 2 * kPiD / 3;
constexpr double kElasticInOut = 2 * kPiD / 4.5;

// Bounce: four parabolic arcs with their breaks at 1, 2, 2.5 of 2.75 (the last arc ending at
// t = 1) and a height factor that makes the first arc reach 1 at its break.
constexpr double kBounceN = 7.5625;
constexpr double kBounceD = 2.75;

double outBounce(double t) {
    if (t < 1 / kBounceD) return kBounceN * t * t;
    if (t < 2 / kBounceD) {
        t -= 1.5 / kBounceD;
        return kBounceN * t * t + 0.75;
    }
    if (t < 2.5 / kBounceD) {
        t -= 2.25 / kBounceD;
        return kBounceN * t * t + 0.9375;
    }
    t -= 2.625 / kBounceD;
    return kBounceN * t * t + 0.984375;
}

// In-out of a power curve: the in curve on the first half, mirrored on the second.
double inOutPow(double t, int n) {
    return t < 0.5 ? std::pow(2, n - 1) * std::pow(t, n) : 1 - std::pow(-2 * t + 2, n) / 2;
}

double curve(Ease ease, double t) {
    switch (ease) {
        case Ease::Linear: return t;

        case Ease::InSine: return 1 - std::cos(t * kPiD / 2);
        case Ease::OutSine: return std::sin(t * kPiD / 2);
        case Ease::InOutSine: return -(std::cos(kPiD * t) - 1) / 2;

        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return inOutPow(t, 2);

        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3);
        case Ease::InOutCubic: return inOutPow(t, 3);

        case Ease::InQuart: return std::pow(t, 4);
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4);
        case Ease::InOutQuart: return inOutPow(t, 4);

        case Ease::InQuint: return std::pow(t, 5);
        case Ease::OutQuint: return 1 - std::pow(1 - t, 5);
        case Ease::InOutQuint: return inOutPow(t, 5);

        case Ease::InExpo: return std::pow(2, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;

        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                           : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;

        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            double u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            double u = 2 * t;
            if (t < 0.5) return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
            u -= 2;
            return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
        }

        case Ease::InElastic:
            return -std::pow(2, 10 * t - 10) * std::sin((10 * t - 10.75) * kElastic);
        case Ease::OutElastic:
            return std::pow(2, -10 * t) * std::sin((10 * t - 0.75) * kElastic) + 1;
        case Ease::InOutElastic:
            return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * kElasticInOut)) / 2
                           : std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * kElasticInOut) / 2 + 1;

        case Ease::InBounce: return 1 - outBounce(1 - t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce:
            return t < 0.5 ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    return t;
}

constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

float evaluate(Ease ease, float t) {
    // The ends are pinned rather than computed: several curves (Expo, Elastic) only approach
    // their end value, and a tween must finish exactly where it was told to.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    return static_cast<float>(curve(ease, t));
}

std::optional<Ease> parseEase(std::string_view name) {
    constexpr std::string_view kPrefix = "ease";
    if (name.size() > kPrefix.size() && equalsIgnoringCase(name.substr(0, kPrefix.size()), kPrefix))
        name.remove_prefix(kPrefix.size());
    for (int i = 0; i < kEaseCount; ++i)
        if (equalsIgnoringCase(name, kNames[static_cast<size_t>(i)])) return static_cast<Ease>(i);
    return std::nullopt;
}

std::string_view easeName(Ease ease) {
    auto i = static_cast<size_t>(ease);
    return i < kNames.size() ? kNames[i] : std::string_view("Linear");
}

}  // namespace lh
