#pragma once
#include <optional>
#include <string_view>

namespace lh {

/// Penner's easing curves. Data files and code name them the same way ("OutSine").
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

/// The eased fraction for a linear fraction `t`. `t` is clamped to 0..1 and both ends are
/// exact (0 → 0, 1 → 1), so a tween lands on its end value to the bit. Back and Elastic
/// leave 0..1 in between, as they should.
float evaluate(Ease ease, float t);

/// "OutSine", "InOutQuad", "Linear"; the "easeOutSine" spelling and any letter case too.
std::optional<Ease> parseEase(std::string_view name);

/// The canonical name, "OutSine".
std::string_view easeName(Ease ease);

}  // namespace lh
