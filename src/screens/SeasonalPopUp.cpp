/*
 * Runs a seasonal pop-up from its scale-in to the win of its month's skins. `update` counts frames
 * and passes a held pointer to `CloseWhenAllowed`, which applies the guard and starts `TweenOut`
 * once; the win and the save happen only when that tween completes.
 */
#include "screens/SeasonalPopUp.h"

#include "frog/SkinTable.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "sound/AudioManager.h"
#include "state/SessionData.h"

namespace lh {

namespace {
constexpr float kInSeconds = 0.25f;
constexpr float kOutSeconds = 0.15f;
}  // namespace

void SeasonalPopUp::onEnable() {
    Entity* panel = popup.get();
    TweenManager* tweens = services().tweens;
    if (panel && tweens) tweens->scale(*panel, 1.0f, kInSeconds).ease(Ease::OutSine);
}

void SeasonalPopUp::update() {
    buffer += 1;
    if (Entity* h = hint.get()) h->setOpacity(buffer > kTapGuardFrames ? 1.0f : kWaitingHintOpacity);
    const Input* input = services().input;
    if (input && input->pointerHeld()) CloseWhenAllowed();
}

void SeasonalPopUp::CloseWhenAllowed() {
    // With a guard of 60, frame 60 is still refused and frame 61 is the first that closes;
    // `isClick` stops a pointer that stays down from restarting the tween.
    if (buffer <= kTapGuardFrames || isClick) return;
    TweenOut();
    isClick = true;
}

void SeasonalPopUp::TweenOut() {
    Entity* panel = popup.get();
    TweenManager* tweens = services().tweens;
    if (!panel || !tweens) return;
    tweens->kill(*panel);
    // The tween may end after this behaviour is gone: it keeps what it needs, not the behaviour.
    Scene* scene = &this->scene();
    tweens->scale(*panel, 0.0f, kOutSeconds).ease(Ease::OutSine).onComplete([scene, panelRef = popup, month = month_] {
        if (SessionData* session = scene->find<SessionData>()) {
            session->isUnlockAquired = true;
            if (auto* audio = scene->find<AudioManager>()) audio->Play("Combo");
            // The month's skins are entered in the session before it is saved, so the save holds
            // them.
            if (const SkinTable* table = SkinTable::of(scene->services())) table->winMonth(month, *session);
            session->SaveSessionData();
        }
        if (Entity* e = panelRef.get()) e->setActive(false);
    });
}

}  // namespace lh
