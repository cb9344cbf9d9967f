/*
 * Turns a time in seconds into a value between two endpoints and puts it on the target entity or
 * hands it to an action. seek subtracts the delay, finds the current pass and the fraction within
 * it, eases that and passes it to write; jumpToEnd goes straight to the final fraction. Both check
 * begun_ so that the start value is read once, before the first write.
 */
#include "platform/tween/Tween.h"

#include <cmath>
#include <limits>

#include "platform/scene/Entity.h"

namespace lh {

Tween::Tween(TweenId id, const Entity& target, Property property, float duration)
    : id_(id), target_(&target), property_(property), duration_(duration > 0 ? duration : 0) {}

Tween& Tween::ease(Ease ease) {
    ease_ = ease;
    return *this;
}

Tween& Tween::onComplete(std::function<void()> action) {
    onComplete_ = std::move(action);
    return *this;
}

Tween& Tween::delay(float seconds) {
    delay_ = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::loops(int count, LoopType type) {
    // Leaves loops_ at −1 or at least 1, so the other methods can tell endless from counted by the
    // sign: −5 becomes −1 and 0 becomes 1.
    loops_ = count < 0 ? -1 : (count == 0 ? 1 : count);
    loopType_ = type;
    return *this;
}

float Tween::totalDuration() const {
    if (loops_ < 0 && duration_ > 0) return std::numeric_limits<float>::infinity();
    // An endless tween of zero length finishes as soon as its delay is over, so it counts as one
    // pass. With delay 0.5, duration 2 and 3 loops the total is 6.5.
    return delay_ + duration_ * static_cast<float>(loops_ < 0 ? 1 : loops_);
}

float Tween::finalFraction() const {
    // An even number of yoyo passes ends back where it began.
    bool endsAtStart = loopType_ == LoopType::Yoyo && loops_ > 0 && loops_ % 2 == 0 && duration_ > 0;
    return endsAtStart ? 0.0f : 1.0f;
}

Tween::Step Tween::seek(double time) {
    Entity* e = target_.get();
    if (!e) return Step::Gone;
    if (time < delay_) return Step::Playing;
    if (!begun_) {
        begun_ = true;
        readStart(*e);
    }
    double played = time - delay_;
    // A zero-length tween has nothing to interpolate: it lands on its end at once, loops or not.
    if (duration_ <= 0 || (loops_ >= 0 && played >= static_cast<double>(duration_) * loops_)) {
        write(*e, finalFraction());
        return Step::Finished;
    }
    double pass = std::floor(played / duration_);
    double t = (played - pass * duration_) / duration_;
    // With duration 2 and no delay, time 3.5 gives pass 1 and t 0.75, which yoyo flips to 0.25.
    // Flipping before easing makes the way back retrace the same curve.
    if (loopType_ == LoopType::Yoyo && std::fmod(pass, 2.0) == 1.0) t = 1 - t;
    write(*e, evaluate(ease_, static_cast<float>(t)));
    return Step::Playing;
}

bool Tween::jumpToEnd() {
    Entity* e = target_.get();
    if (!e) return false;
    // Even a jump needs the start value, because an even number of yoyo passes finishes on from_.
    if (!begun_) {
        begun_ = true;
        readStart(*e);
    }
    write(*e, finalFraction());
    return true;
}

void Tween::runCompletion() const {
    // A copy, so the action may replace or drop this tween's actions while it runs.
    if (auto action = onComplete_) action();
}

void Tween::readStart(Entity& e) {
    if (fromGiven_) return;
    switch (property_) {
        case Property::PositionX: from_[0] = e.position().x; break;
        case Property::PositionY: from_[0] = e.position().y; break;
        case Property::LocalPositionY: from_[0] = e.localPosition().y; break;
        case Property::Position: {
            Vec3 p = e.position();
            from_ = {p.x, p.y, p.z, 0};
            break;
        }
        case Property::LocalScale: {
            Vec3 s = e.localScale();
            from_ = {s.x, s.y, s.z, 0};
            break;
        }
        case Property::RotationZ: from_[0] = e.rotation(); break;
        case Property::Opacity: from_[0] = e.opacity(); break;
        // The entity has nothing to read for these; the manager fills from_ and sets fromGiven_
        // when it makes them.
        case Property::Value:
        case Property::Colour: break;
    }
}

void Tween::write(Entity& e, float eased) {
    // The ends are copied, not computed: from + (to − from) × 1 can miss `to` by an ulp.
    Values v;
    // From 10 to 20, an eased 0.25 gives 12.5; an eased value outside 0..1 goes past the ends.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = eased == 1.0f ? to_[i] : (eased == 0.0f ? from_[i] : from_[i] + (to_[i] - from_[i]) * eased);

    switch (property_) {
        // The position is read afresh and one axis replaced, so an x tween and a y tween can run
        // on the same entity together.
        case Property::PositionX: {
            Vec3 p = e.position();
            p.x = v[0];
            e.setPosition(p);
            break;
        }
        case Property::PositionY: {
            Vec3 p = e.position();
            p.y = v[0];
            e.setPosition(p);
            break;
        }
        case Property::LocalPositionY: {
            Vec3 p = e.localPosition();
            p.y = v[0];
            e.setLocalPosition(p);
            break;
        }
        case Property::Position: e.setPosition({v[0], v[1], v[2]}); break;
        case Property::LocalScale: e.setLocalScale({v[0], v[1], v[2]}); break;
        case Property::RotationZ: e.setRotation(v[0]); break;
        case Property::Opacity: e.setOpacity(v[0]); break;
        case Property::Value:
            if (valueAction_) valueAction_(v[0]);
            break;
        case Property::Colour:
            if (colourAction_) colourAction_({v[0], v[1], v[2], v[3]});
            break;
    }
}

}  // namespace lh
