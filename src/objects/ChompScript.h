#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Animator;
class EntityTemplate;
class ParticleEffect;

/// A biting plant. An ordinary chomper bites `WaitTime` seconds after the frog comes into its
/// sensing area; a red one bites by itself, over and over. Its kill area is on only from a bite
/// until the bite animation ends. A frog that lingers nearby sweats.
class ChompScript : public Behaviour {
public:
    /// Plays the resting and biting states; its bite clip calls `resetDefault` at its end.
    Ref<Animator> animator;
    /// The kill area: inactive except during a bite.
    EntityRef deathTrigger;
    /// The effect made at each bite.
    const EntityTemplate* chompParticle = nullptr;
    /// Drool, played when the frog comes near.
    Ref<ParticleEffect> salvia;
    /// Seconds from the start of a bite routine to the bite.
    float WaitTime = 2.5f;
    /// A drop of sweat above a lingering frog.
    const EntityTemplate* sweat = nullptr;

private:
    /// Physics steps the frog has spent in the sensing area since the last drop; kept when it
    /// leaves, so the count goes on at its next stay.
    float buffer = 0;

public:
    /// Red chomper: bites by itself in a cycle and plays the red states.
    bool isAlwaysChomping = false;

    /// Waits `WaitTime`, then bites once.
    Routine Bite();
    /// Ends a bite: resting, the kill area off, and for a red chomper the next bite routine.
    void resetDefault();
    /// The jaw's clack, heard only near the listener.
    void PlayJaw();
    void PlaySalvia();

    void onEnable() override;
    void onDisable() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;

    /// Seconds a bite lasts: the length of its animation, whose end calls `resetDefault()` and
    /// takes the kill area away; 0 without an animator.
    float biteSeconds() const;
    /// Seconds from one bite of a red chomper to the next: the wait and the bite's animation,
    /// whose end calls `resetDefault()`; 0 for an ordinary one, which bites only when the frog
    /// comes near.
    float cycle() const;

private:
    void bite();
    void play(const char* ordinary, const char* red);
    void setKillArea(bool on);
    bool listenerNear() const;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("animator", &ChompScript::animator)
            .field("deathTrigger", &ChompScript::deathTrigger)
            .field("chompParticle", &ChompScript::chompParticle)
            .field("salvia", &ChompScript::salvia)
            .field("WaitTime", &ChompScript::WaitTime)
            .field("sweat", &ChompScript::sweat)
            .field("buffer", &ChompScript::buffer)
            .field("isAlwaysChomping", &ChompScript::isAlwaysChomping);
    }
};

}  // namespace lh
