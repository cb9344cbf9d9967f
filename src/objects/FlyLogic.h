#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Animator;
class EntityTemplate;

/// A flying insect: hovers in place or flies a figure-eight around where it started. An
/// ordinary fly is caught by the frog and counted; the aviator is caught, counted and grants
/// the aim assist; a bee's insect only flies (and buzzes its wings near the listener).
class FlyLogic : public Behaviour {
public:
    /// Stored as a 32-bit int in data.
    enum class movementType : int32_t { none, figure8 };
    enum class bugType : int32_t { fly, bee, aviator };

    /// The effect made where a fly is caught.
    const EntityTemplate* poof = nullptr;
    /// Where the insect was when it started, world units: the centre of its figure-eight.
    Vec3 initialPosition;
    movementType moveType = movementType::figure8;
    /// The figure-eight's phase, radians; it keeps growing.
    float speed = 0;
    /// Growth of the phase per second.
    float speedFactor = 0.05f;
    /// The figure-eight's current size factor.
    float scale = 0;
    float factor = 2;
    /// Multiplies the phase of the vertical swing: 2 makes the eight.
    float verticalFactor = 2;
    /// The current offset from `initialPosition`, world units.
    float xx = 0;
    float yy = 0;
    bugType type = bugType::fly;
    /// Optional; plays "Aviator" on an aviator.
    Ref<Animator> animator;

    /// A wing beat, heard only near the listener. Called by the flap animation.
    void PlayBeeFlap();

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;

private:
    void tryCatch(Collider& other);
    void collect();
    void grantAimAssist();

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("poof", &FlyLogic::poof)
            .field("initialPosition", &FlyLogic::initialPosition)
            .field("moveType", &FlyLogic::moveType)
            .field("speed", &FlyLogic::speed)
            .field("speedFactor", &FlyLogic::speedFactor)
            .field("scale", &FlyLogic::scale)
            .field("factor", &FlyLogic::factor)
            .field("verticalFactor", &FlyLogic::verticalFactor)
            .field("xx", &FlyLogic::xx)
            .field("yy", &FlyLogic::yy)
            .field("type", &FlyLogic::type)
            .field("animator", &FlyLogic::animator);
    }
};

template <class E>
struct EnumNames;
template <>
struct EnumNames<FlyLogic::movementType> {
    static const std::vector<std::string>& names();  // "none", "figure8"
};
template <>
struct EnumNames<FlyLogic::bugType> {
    static const std::vector<std::string>& names();  // "fly", "bee", "aviator"
};

}  // namespace lh
