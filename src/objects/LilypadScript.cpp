#include "objects/LilypadScript.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"

namespace lh {

namespace {
constexpr float kUnderWaterFor = 2.0f;    // seconds before it comes back up
constexpr float kWaterSurfaceY = -4.75f;  // where every splash of a pad is made
constexpr float kSweatAbove = 1.35f;      // sweat drops appear this far above the frog
// Sinking frames between sweat drops, less `timeAttack`: counted in frames, so the first drop
// usually needs several stays on the same pad to add up.
constexpr float kSweatFrames = 200.0f;
constexpr float kTimeAttackPerFrame = 0.05f;

constexpr const char* kIdleState = "LilypadIdle";
constexpr const char* kSinkState = "Lilypad_sink";
}  // namespace

void LilypadScript::onEnable() {
    showPad(true);
    warn(false);
}

// Deactivation and destruction stop the routines anyway; said here because the pad relies on it.
void LilypadScript::onDisable() {
    stopAllRoutines();
}
void LilypadScript::onDestroy() {
    stopAllRoutines();
}

void LilypadScript::onCollisionEnter(const Collision& collision) {
    if (!collision.other || !collision.other->compareTag("Player")) return;
    debugLog::line("hit");
    startRoutine(SinkLilypad());
    isFalling = true;
    player = collision.other;
    warn(true);
}

void LilypadScript::onCollisionExit(const Collision& collision) {
    if (!collision.other || !collision.other->compareTag("Player")) return;
    stopAllRoutines();
    player = nullptr;
    isFalling = false;
    playState(kIdleState);
    warn(false);
}

void LilypadScript::update() {
    if (!isFalling) return;
    // Asked for every sinking frame; the clip carries on rather than restarting each time.
    playState(kSinkState);
    doFall = true;
    if (services().time) sinkingFor_ += services().time->deltaTime;
    if (Entity* r = rim.get()) r->setOpacity(std::clamp(sinkingFor_ / sinkSeconds, 0.0f, 1.0f));
    delay += 1;
    timeAttack += kTimeAttackPerFrame;
    Entity* frog = player.get();
    if (frog && sweat && delay >= kSweatFrames - timeAttack) {
        const Vec3 at = frog->position();
        scene().instantiate(*sweat, {at.x, at.y + kSweatAbove, at.z}, entity().rotation());
        delay = 0;
    }
}

Routine LilypadScript::SinkLilypad() {
    debugLog::line("Wait");
    co_await wait(sinkSeconds);
    makeSplash();
    isFalling = false;
    showPad(false);
    warn(false);
    startRoutine(GetBackUp());
}

Routine LilypadScript::GetBackUp() {
    co_await wait(kUnderWaterFor);
    surface();
}

void LilypadScript::InstaRespawn() {
    surface();
}

void LilypadScript::surface() {
    makeSplash();
    isFalling = false;
    warn(false);
    playState(kIdleState);
    showPad(true);
}

void LilypadScript::makeSplash() {
    if (!splash) return;
    const Vec3 p = entity().position();
    scene().instantiate(*splash, {p.x, kWaterSurfaceY, p.z}, entity().rotation());
}

void LilypadScript::showPad(bool shown) {
    if (Entity* s = sprite.get())
        if (auto* picture = s->get<Sprite>()) picture->visible = shown;
    if (auto* box = entity().get<Collider>()) box->setEnabled(shown);
}

void LilypadScript::warn(bool on) {
    sinkingFor_ = 0;
    if (ParticleEffect* b = bubbles.get()) {
        if (on)
            b->play();
        else
            b->stop();
    }
    if (Entity* r = rim.get()) r->setOpacity(0);
}

void LilypadScript::playState(const char* state) {
    Animator* a = animator.get();
    if (a && a->currentState() != state) a->play(state);
}

}  // namespace lh
