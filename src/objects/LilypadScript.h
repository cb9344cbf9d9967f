#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Animator;
class ParticleEffect;
class EntityTemplate;

/// A lilypad that gives way under the frog. Standing on it plays its sinking animation and,
/// over long stays, makes the frog sweat; 3 s after the landing the pad goes under with a
/// splash (hidden, no collision box) and the frog drops into the water. 2 s later it comes
/// back up with another splash. Jumping off in time stops the sinking.
class LilypadScript : public Behaviour {
public:
    /// Seconds of standing before the pad goes under.
    static constexpr float sinkSeconds = 3.0f;

    /// A drop of sweat above the frog on a long stay.
    const EntityTemplate* sweat = nullptr;
    /// The splash made on the water's surface as the pad goes under and comes up.
    const EntityTemplate* splash = nullptr;
    /// The child whose sprite shows the pad.
    EntityRef sprite;
    /// The warning that the pad is going, from its first sinking frame: bubbles rise round it
    /// and its rim darkens as it goes under, so a frog lost to the water is seen coming.
    Ref<ParticleEffect> bubbles;
    EntityRef rim;

private:
    /// The frog stands on it and it is sinking.
    bool isFalling = false;
    /// Set by the first sinking frame; nothing reads it.
    bool doFall = false;

public:
    /// Sinking frames since the last sweat drop.
    float delay = 0;
    /// Frames taken off the wait between sweat drops; grows with every sinking frame of the
    /// pad's life, so the drops come ever sooner.
    float timeAttack = 0;
    /// The frog standing on the pad; empty once it has left.
    EntityRef player;
    /// Plays the pad's idle and sinking animations.
    Ref<Animator> animator;

    Routine SinkLilypad();
    Routine GetBackUp();
    /// Afloat at once (the game-over screen brings every pad back); pending routines go on.
    void InstaRespawn();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onCollisionEnter(const Collision& collision) override;
    void onCollisionExit(const Collision& collision) override;
    void update() override;

private:
    void surface();
    void makeSplash();
    void showPad(bool shown);
    void playState(const char* state);
    void warn(bool on);

    // Seconds the frog has stood on the pad in this stay.
    float sinkingFor_ = 0;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("sweat", &LilypadScript::sweat)
            .field("splash", &LilypadScript::splash)
            .field("sprite", &LilypadScript::sprite)
            .field("bubbles", &LilypadScript::bubbles)
            .field("rim", &LilypadScript::rim)
            .field("isFalling", &LilypadScript::isFalling)
            .field("doFall", &LilypadScript::doFall)
            .field("delay", &LilypadScript::delay)
            .field("timeAttack", &LilypadScript::timeAttack)
            .field("player", &LilypadScript::player)
            .field("animator", &LilypadScript::animator);
    }
};

}  // namespace lh
