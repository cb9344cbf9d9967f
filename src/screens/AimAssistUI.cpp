#include "screens/AimAssistUI.h"

#include "frog/PlayerScript.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"

namespace lh {

namespace {
constexpr float kPopSeconds = 0.1f;
}  // namespace

void AimAssistUI::start() {
    ps = scene().find<PlayerScript>();
    CheckStatus();
}

void AimAssistUI::onEnable() {
    TweenScale();
    ps = scene().find<PlayerScript>();
    CheckStatus();
}

void AimAssistUI::update() {
    CheckStatus();
}

void AimAssistUI::CheckStatus() {
    // Looked up afresh: a dead frog is not found, and its last value stays on the bar.
    ps = scene().find<PlayerScript>();
    if (!ps) return;
    if (Entity* bar = timer.get()) bar->setLocalScale({ps->assistedJumps, 1, 1});
}

void AimAssistUI::TweenScale() {
    TweenManager* tweens = services().tweens;
    if (!tweens) return;
    tweens->kill(entity());
    tweens->scale(entity(), 1.0f, kPopSeconds).ease(Ease::OutSine);
}

}  // namespace lh
