#include "course/CountingPointsScript.h"

#include <vector>

#include "course/BrainScript.h"
#include "frog/PlayerScript.h"
#include "platform/core/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"
#include "sound/AudioManager.h"
#include "state/SessionData.h"

namespace lh {

namespace {

// Strictly inside ±0.1 on both axes, in double precision: a frog sliding at exactly 0.1 is
// still moving.
constexpr double kRestSpeed = 0.1;
bool atRest(Vec2 v) {
    const double x = v.x, y = v.y;
    return -kRestSpeed < x && x < kRestSpeed && -kRestSpeed < y && y < kRestSpeed;
}

// Combo texts appear this far above the marker that was jumped over.
constexpr float kComboTextRise = 0.75f;
// Chunks whose "End" lies further than this behind the frog are switched off: beyond the 4.5
// units the camera shows behind a frog at rest, so no platform vanishes in view.
constexpr float kChunkKeepBehind = 6.0f;
// The course is refilled once no more than this many chunks lie ahead of the frog.
constexpr int kChunksAheadForRefill = 2;

}  // namespace

void CountingPointsScript::onTriggerStay(Collider& other) {
    // A marker already counted (or swept up as jumped over in this very step) never counts again.
    if (isThisTriggered || entity().isDestroyed()) return;
    Entity& frogEntity = other.entity();
    if (!frogEntity.compareTag("Player")) return;
    const Body* body = frogEntity.get<Body>();
    if (!body) body = other.attachedBody();
    const bool rest = body && atRest(body->velocity());

    PlayerScript* player = scene().find<PlayerScript>();
    SessionData* session = scene().find<SessionData>();
    if (rest && !isMovingPlatform) {
        if (player && checkpoint) {
            if (session) session->CountSuccesfulJump();
            player->respawnVector = checkpoint->position();
            scene().destroy(checkpoint);
        }
    } else if (!isMovingPlatform) {
        return;  // still moving: the next step tries again
    } else if (player) {
        debugLog::line("Respawn vector");
        if (checkpoint) {
            if (session) session->CountSuccesfulJump();
            scene().destroy(checkpoint);
        }
    }
    CheckForPreviousPoints();
    isThisTriggered = true;
}

int CountingPointsScript::chunksAhead(float frogX) const {
    int ahead = 0;
    for (Entity* chunk : scene().findAllWithTag("Chunk"))
        if (Entity* end = chunk->child("End"); end && end->position().x > frogX) ++ahead;
    return ahead;
}

void CountingPointsScript::CheckForPreviousPoints() {
    Services& s = services();
    int& score = SessionData::statics(s).score;
    const EntityTemplate* comboText = SessionData::statics(s).CombText;
    SessionData* session = scene().find<SessionData>();
    BrainScript* brain = scene().find<BrainScript>();
    AudioManager* audio = scene().find<AudioManager>();
    const Vec3 here = entity().position();

    // A copy: combo texts and destroyed markers must not disturb the walk.
    const std::vector<Entity*> markers = scene().findAllWithTag("Points");
    for (Entity* marker : markers) {
        // Swept up earlier in this frame, still listed until the frame ends: scored already.
        if (marker->isDestroyed()) continue;
        const Vec3 at = marker->position();
        if (at.x < here.x) {
            debugLog::line("Jumped over, counted.");
            score += 2;
            if (session) SaveObject::countUp(session->totalCombos);
            if (audio) audio->Play("Combo");
            if (comboText) scene().instantiate(*comboText, {at.x, at.y + kComboTextRise, at.z}, entity().rotation());
            scene().destroy(marker);
            if (brain) brain->current_chunk += 1;
        } else if (audio) {
            audio->PlayPitch("Coin", AudioManager::kVariedPitchMin, AudioManager::kVariedPitchMax);
        }
    }

    PlayerScript* player = scene().find<PlayerScript>();
    if (player) player->idle = player->succesful;
    score += 1;
    if (brain) brain->current_chunk += 1;

    // At or past two from the end: a landing that also scores a jumped-over marker can step over
    // the exact count, and waiting for equality then would never refill the course again. The
    // count is of point markers while the course is counted in chunks of several platforms, so
    // the chunks still ahead of the frog are counted too: without that the course would run ever
    // further ahead and the frame's cost would grow with the run.
    if (player && brain && brain->current_chunk >= brain->chunks_spawned - 2 &&
        chunksAhead(player->entity().position().x) <= kChunksAheadForRefill) {
        for (int i = 0; i < brain->repeatSpawn; ++i)
            brain->Spawn();
        const float frogX = player->entity().position().x;
        const std::vector<Entity*> chunks = scene().findAllWithTag("Chunk");
        for (Entity* chunk : chunks) {
            if (Entity* end = chunk->child("End")) {
                if (end->position().x < frogX - kChunkKeepBehind) {
                    chunk->setActive(false);
                    brain->switchedOff(*chunk, end->position().x);
                }
            } else {
                debugLog::line(chunk->name() + " is missing a end object and can't be disabled!");
            }
        }
        brain->freeChunksFarBehind(frogX);
    }
    scene().destroy(&entity());
}

}  // namespace lh
