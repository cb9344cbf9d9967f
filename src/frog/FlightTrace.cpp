#include "frog/FlightTrace.h"

#include <algorithm>

#include "frog/PlayerScript.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"

namespace lh {

namespace {
// A dot every tenth of a second of flight, as the aim line samples the flight it promises.
constexpr float kDotInterval = 0.1f;
// Eight seconds of flight; a longer one keeps its first eight.
constexpr size_t kMostDots = 80;
// Drawn just behind the aim line's layer's other pictures, a little nearer than the frog.
constexpr const char* kDotLayer = "Effects";
constexpr int kDotOrder = -1;
constexpr float kDotNearer = -0.05f;
}  // namespace

Entity* FlightTrace::dotAt(size_t i) const { return i < shown_ ? dots_[i].get() : nullptr; }

void FlightTrace::update() {
    const auto* frog = entity().get<PlayerScript>();
    const bool flying = frog && frog->target;
    const Vec3 at = entity().position();
    if (flying && !flying_) {
        // A launch: the last flight has had its say. The new one starts where the frog sat.
        clear();
        elapsed_ = 0;
        addDot(seat_);
    } else if (flying) {
        elapsed_ += services().time->deltaTime;
        while (elapsed_ >= kDotInterval * static_cast<float>(shown_)) {
            const size_t before = shown_;
            addDot(at);
            if (shown_ == before) break;  // full
        }
    }
    if (!flying) seat_ = at;
    flying_ = flying;

    const bool hidden = frog && frog->isAimAssist;
    for (size_t i = 0; i < shown_; ++i) {
        Entity* e = dots_[i].get();
        if (!e) continue;
        // The first dot of the flight is the oldest and the faintest.
        const float age = shown_ > 1 ? static_cast<float>(shown_ - 1 - i) / static_cast<float>(shown_ - 1) : 0.0f;
        e->setOpacity(hidden ? 0.0f : opacity * (1 - (1 - fade) * age));
    }
}

void FlightTrace::clear() {
    for (size_t i = 0; i < shown_; ++i)
        if (Entity* e = dots_[i].get()) e->setActive(false);
    shown_ = 0;
}

EntityRef FlightTrace::makeDot() {
    Entity& e = scene().createEntity("TraceDot");
    auto& sprite = e.add<Sprite>();
    sprite.picture = dot;
    sprite.sortingLayer = kDotLayer;
    sprite.order = kDotOrder;
    return e.ref();
}

void FlightTrace::addDot(Vec3 at) {
    if (shown_ >= kMostDots || !dot) return;
    if (shown_ == dots_.size())
        dots_.push_back(makeDot());
    else if (!dots_[shown_].get())
        dots_[shown_] = makeDot();  // gone with a clean-up of the scene
    Entity& e = *dots_[shown_++].get();
    e.setPosition({at.x, at.y, at.z + kDotNearer});
    e.setActive(true);
}

}  // namespace lh
