#pragma once
#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class EntityTemplate;
class Swoop;

/// A fish hidden under the water. A second after the frog comes into its alarm area it leaps
/// out with a splash, turning as it flies its one swoop, and drops back with a second splash,
/// hidden again. It leaps once in its life.
class FishLogic : public Behaviour {
public:
    /// Seconds from the frog's arrival to the leap.
    static constexpr float leapSeconds = 1.0f;

    /// The fish itself: inactive until it leaps; carries its swoop.
    EntityRef fish;
    /// The splash made as it leaves and re-enters the water.
    const EntityTemplate* splash = nullptr;
    /// The fish's swoop, watched for its end.
    Ref<Swoop> code;

private:
    bool oneAndDone = false;
    bool hasFishSpawned = false;
    /// A leap is on its way: a second visit within the wait makes no second leap.
    bool isAlarmed = false;

public:
    /// The frog has startled it and it has not yet dropped back: a leap is coming or under way.
    bool isLeapPending() const { return (isAlarmed || hasFishSpawned) && !oneAndDone; }

    Routine SpawnFish();
    void FishDone();

    void onDisable() override;
    void onTriggerEnter(Collider& other) override;
    void update() override;

private:
    void splashAt(Vec3 where);

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("fish", &FishLogic::fish)
            .field("splash", &FishLogic::splash)
            .field("code", &FishLogic::code)
            .field("oneAndDone", &FishLogic::oneAndDone)
            .field("hasFishSpawned", &FishLogic::hasFishSpawned);
    }
};

}  // namespace lh
