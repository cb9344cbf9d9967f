#include "objects/DeathCheck.h"

#include <iterator>

#include "camera/CameraShake.h"
#include "frog/PlayerScript.h"
#include "objects/DeathWatcher.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"
#include "sound/AudioManager.h"
#include "state/GameOverFlow.h"
#include "state/SessionData.h"

namespace lh {

namespace {
// Splashes are made on the water's surface, wherever the trigger itself sits.
constexpr float kSplashY = -4.82f;
constexpr float kShakeSeconds = 0.2f;

// Every cause in the order of the enum: the name the course data gives it, and the counter
// it raises. Water is counted on its own path, and a trigger without a cause counts only in
// the total.
struct DeathCause {
    const char* name;
    int SessionData::*counter;
};
constexpr DeathCause kDeathCauses[] = {
    {"none", nullptr},
    {"water", nullptr},
    {"spider", &SessionData::deathBySpider},
    {"chomp", &SessionData::deathByChomp},
    {"vines", &SessionData::deathByVine},
    {"snail", &SessionData::deathBySnail},
    {"fishes", &SessionData::deathByFish},
    {"bee", &SessionData::deathByBee},
};
static_assert(std::size(kDeathCauses) == static_cast<size_t>(DeathCheck::death::bee) + 1,
              "one row for every cause of death");
}  // namespace

const std::vector<std::string>& EnumNames<DeathCheck::death>::names() {
    static const std::vector<std::string> n = [] {
        std::vector<std::string> names;
        for (const DeathCause& c : kDeathCauses)
            names.emplace_back(c.name);
        return names;
    }();
    return n;
}

bool DeathCheck::armed() const {
    // The course's death triggers come with their chunks, wherever those are placed; the
    // scene's switch group holds for all of them at once.
    const auto* flow = scene().find<GameOverFlow>();
    const Entity* group = flow ? flow->deathTriggerGroup() : nullptr;
    return !group || group->activeInHierarchy();
}

void DeathCheck::onTriggerEnter(Collider& other) {
    Entity& entering = other.entity();
    if (entering.compareTag("Player") && armed()) killFrog(entering);
    // The body a drowned frog leaves behind arrives a step later and splashes on its own.
    if (entering.compareTag("Body") && isWater) {
        splashAt(entering.position().x);
        if (auto* audio = scene().find<AudioManager>()) audio->Play("WaterSplash");
    }
}

void DeathCheck::killFrog(Entity& frog) {
    // Both are looked up before the kill: a dead frog's entity is inactive and no longer found.
    PlayerScript* player = scene().find<PlayerScript>();
    SessionData* session = scene().find<SessionData>();
    if (session) SaveObject::countUp(session->totalDeaths);
    if (player && player->iframes == 0) player->KillPlayer(false);
    if (session && !isWater) countCause(*session);
    if (auto* shake = scene().find<CameraShake>()) shake->shakeDuration = kShakeSeconds;
    // Found only while the offer is open: a dead frog cannot take the power-up.
    if (auto* watcher = scene().find<DeathWatcher>()) watcher->frogDied();
    if (isWater) drown(player, session, frog);
}

void DeathCheck::countCause(SessionData& session) const {
    const auto cause = static_cast<size_t>(deathType);
    if (cause < std::size(kDeathCauses) && kDeathCauses[cause].counter)
        SaveObject::countUp(session.*kDeathCauses[cause].counter);
}

void DeathCheck::drown(PlayerScript* player, SessionData* session, Entity& frog) {
    if (session) SaveObject::countUp(session->deathByWater);
    // No body timer runs for a drowning, so the screen opens here and now.
    if (auto* flow = scene().find<GameOverFlow>()) flow->SetOverScreen();
    if (player) player->KillPlayer(true);
    splashAt(frog.position().x);
    if (auto* audio = scene().find<AudioManager>()) {
        audio->Play("Woe");
        audio->Play("Splash");
    }
}

void DeathCheck::splashAt(float x) {
    if (waterSplash) scene().instantiate(*waterSplash, {x, kSplashY, 0}, entity().rotation());
}

}  // namespace lh
