#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class Animator;
class EntityTemplate;
class TypeRegistry;

/// A lilypad that gives way under the frog. Standing on it plays its sinking animation and,
/// over long stays, makes the frog sweat; 3 s after the landing the pad goes under with a
/// splash (hidden, no collision box) and the frog drops into the water. 2 s later it comes
/// back up with another splash. Jumping off in time stops the sinking.
class LilypadScript : public Behaviour {
public:
    const EntityTemplate* sweat = nullptr;
    const EntityTemplate* splash = nullptr;
    /// The child whose sprite shows the pad.
    EntityRef sprite;

private:
    bool isFalling = false;
    bool doFall = false;
    friend void registerObjectTypes(TypeRegistry& types);

public:
    /// Sinking frames since the last sweat drop.
    float delay = 0;
    /// Grows with every sinking frame of the pad's life; brings the sweat drops ever sooner.
    float timeAttack = 0;
    EntityRef player;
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
};

}  // namespace lh
