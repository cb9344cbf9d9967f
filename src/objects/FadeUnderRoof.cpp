/*
 * Projects the backdrops that carry the tag into horizontal spans of the view and sets the
 * entity's opacity to the share they leave open. The span list is refilled on each update, and
 * overlaps are merged, so two roofs over one stretch count once.
 */
#include "objects/FadeUnderRoof.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"

namespace lh {

float FadeUnderRoof::coveredShare(std::vector<std::pair<float, float>>& spans) {
    for (auto& [a, b] : spans) {
        if (a > b) std::swap(a, b);
        // A span wholly outside the view shrinks to zero width at its edge and adds nothing.
        a = std::clamp(a, -1.0f, 1.0f);
        b = std::clamp(b, -1.0f, 1.0f);
    }
    std::sort(spans.begin(), spans.end());
    float covered = 0, reached = -1;
    // Sorting by left edge makes one running right edge enough: [-0.5, 0.5] then [0, 1] add 1 and
    // 0.5, giving 0.75.
    for (const auto& [a, b] : spans) {
        if (b <= reached) continue;
        covered += b - std::max(a, reached);
        reached = b;
    }
    return covered / 2;
}

void FadeUnderRoof::update() {
    const Camera* camera = scene().find<Camera>();
    if (!camera) return;
    const Mat4 toView = camera->worldToNdc();
    spans_.clear();
    for (const Entity* roof : scene().findAllWithTag(roofTag)) {
        const Sprite* sprite = roof->get<Sprite>();
        if (!sprite || !sprite->picture) continue;
        const Vec3 at = roof->position();
        const float width = sprite->drawnSize().x * roof->lossyScale().x;
        const float left = at.x - sprite->picture->pivot().x * width;
        spans_.emplace_back(toView.transformPoint({left, at.y, at.z}).x,
                           toView.transformPoint({left + width, at.y, at.z}).x);
    }
    entity().setOpacity(1 - coveredShare(spans_));
}

}  // namespace lh
