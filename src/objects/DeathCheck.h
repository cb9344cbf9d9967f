#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"

namespace lh {

class Entity;
class EntityTemplate;
class PlayerScript;
class SessionData;

/// A place where the frog dies: the water under the course, or a hazard's kill area. Every
/// touch of the frog counts as a death of its cause, even when the frog is invulnerable and
/// lives on; water kills whatever the invulnerability, opens the game-over screen itself and
/// splashes. A dead body falling into water splashes too.
class DeathCheck : public Behaviour {
public:
    /// Causes of death as the save file counts them. Stored as a 32-bit int in data.
    enum class death : int32_t { none, water, spider, chomp, vines, snail, fishes, bee };

    /// The splash made on the water's surface.
    const EntityTemplate* waterSplash = nullptr;
    /// The water under the course, not a hazard.
    bool isWater = false;
    /// The cause a trigger that is not water counts; water ignores it.
    death deathType = death::none;

    void onTriggerEnter(Collider& other) override;

private:
    /// False while the scene's death-trigger switch is off.
    bool armed() const;
    void killFrog(Entity& frog);
    void countCause(SessionData& session) const;
    void drown(PlayerScript* player, SessionData* session, Entity& frog);
    void splashAt(float x);

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("waterSplash", &DeathCheck::waterSplash)
            .field("isWater", &DeathCheck::isWater)
            .field("deathType", &DeathCheck::deathType);
    }
};

template <class E>
struct EnumNames;
template <>
struct EnumNames<DeathCheck::death> {
    static const std::vector<std::string>& names();  // "none", "water", "spider", ... "bee"
};

}  // namespace lh
