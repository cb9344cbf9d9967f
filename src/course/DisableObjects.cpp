#include "course/DisableObjects.h"

#include <algorithm>
#include <cmath>

#include "course/BrainScript.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"

namespace lh {

namespace {

// A bound of how far a collider reaches from its entity's position, whatever the rotation.
float colliderRadius(const Collider& c, float scale) {
    const ColliderShape s = c.shape();
    float r = 0;
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            r = std::hypot(s.size.x, s.size.y) / 2;
            break;
        case ColliderShape::Kind::Circle:
            r = s.radius;
            break;
        case ColliderShape::Kind::Polygon:
            for (Vec2 p : s.points)
                r = std::max(r, std::hypot(p.x, p.y));
            break;
    }
    return (std::hypot(s.offset.x, s.offset.y) + r) * scale;
}

}  // namespace

float rightmostReach(const Entity& e) {
    const Vec3 s = e.lossyScale();
    const float scale = std::max(std::fabs(s.x), std::fabs(s.y));
    float reach = e.position().x;
    for (const auto& comp : e.components())
        if (const auto* c = dynamic_cast<const Collider*>(comp.get()))
            reach = std::max(reach, e.position().x + colliderRadius(*c, scale));
    for (const Entity* child : e.children())
        reach = std::max(reach, rightmostReach(*child));
    return reach;
}

void DisableObjects::onTriggerEnter(Collider& other) {
    if (!other.entity().compareTag("Player")) return;
    const float frogX = other.entity().position().x;
    for (const EntityRef& ref : instances)
        if (Entity* e = ref.get()) switchOff(*e, frogX);
}

void DisableObjects::switchOff(Entity& e, float frogX) {
    if (rightmostReach(e) >= frogX) {
        debugLog::line("DisableObjects: " + e.name() + " still reaches the frog and stays");
        return;
    }
    const bool wasOn = e.activeSelf();
    // Read before switching off: an inactive chunk's children are no longer found.
    const Entity* end = e.compareTag("Chunk") ? e.child("End") : nullptr;
    e.setActive(false);
    // Nothing switches a chunk on again; the spawner frees it with the others it switched off.
    if (wasOn && end)
        if (auto* brain = scene().find<BrainScript>()) brain->switchedOff(e, end->position().x);
}

}  // namespace lh
