#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Behaviour.h"

namespace lh {

/// Sky on a screen (the wisps drifting behind the score) has no place under a cave's roof: the
/// entity fades by the share of the view's width that backdrops tagged `roofTag` cover, so it
/// thins out as a cavern comes into view and is gone inside one.
class FadeUnderRoof : public Behaviour {
public:
    std::string roofTag = "Roof";

    void update() override;

    /// The share of the view's width, from 0 to 1, that the spans `[left, right]` (view
    /// coordinates from -1 to 1, either way round) cover together; sorts them in place.
    static float coveredShare(std::vector<std::pair<float, float>>& spans);

private:
    std::vector<std::pair<float, float>> spans_;  // kept from frame to frame

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("roofTag", &FadeUnderRoof::roofTag);
    }
};

}  // namespace lh
