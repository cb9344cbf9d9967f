#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Animator;
class BoxCollider;
class FlyLogic;
class ParticleEffect;
class Swoop;

/// A bee hovering on its figure-eight. The frog coming into its alarm area startles it; a
/// second later it dives at the frog in one swoop, sting out, then flies up out of the picture
/// and is gone. Later visits of the frog only shake pollen off it.
class BeeLogic : public Behaviour {
public:
    /// Seconds between the fright and the dive: the frog's warning.
    static constexpr float startledSeconds = 1.0f;
    /// The fly-away after the dive: this far up, ease-out cubic over this long, out of any picture.
    static constexpr float flyAwayRise = 10.0f;
    static constexpr float flyAwaySeconds = 2.0f;

    /// Startled once and for good.
    bool isTriggered = false;
    /// The bee's moving entity; carries its swoop, switched off until the dive.
    EntityRef bee;
    /// Shaken off at every visit of the frog.
    Ref<ParticleEffect> pollen;
    /// Plays "Bee_Surprise" and "Bee_Alert".
    Ref<Animator> beeAnim;
    /// The sting: kills only during the dive.
    Ref<BoxCollider> box;
    /// The hovering flight, stopped where the bee is when the dive begins.
    Ref<FlyLogic> moving;
    /// Played as the bee is startled.
    Ref<ParticleEffect> parts;
    /// The bee's swoop, watched for its end.
    Ref<Swoop> code;

private:
    bool oneAndDone = false;
    bool sfxDone = false;

public:
    Routine EnableSwoop();
    void TweenUp();

    void onEnable() override;
    void onDisable() override;
    void onTriggerEnter(Collider& other) override;
    void update() override;

private:
    void startle();
    void playState(const char* state);

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("isTriggered", &BeeLogic::isTriggered)
            .field("bee", &BeeLogic::bee)
            .field("pollen", &BeeLogic::pollen)
            .field("beeAnim", &BeeLogic::beeAnim)
            .field("box", &BeeLogic::box)
            .field("moving", &BeeLogic::moving)
            .field("parts", &BeeLogic::parts)
            .field("code", &BeeLogic::code)
            .field("oneAndDone", &BeeLogic::oneAndDone)
            .field("sfxDone", &BeeLogic::sfxDone);
    }
};

}  // namespace lh
