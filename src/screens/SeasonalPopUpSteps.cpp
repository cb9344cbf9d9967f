/*
 * Holds the opening, waiting and closing steps of a seasonal pop-up as free functions that keep no
 * state of their own. The caller owns the frame count and the closing flag and passes the same
 * ones each frame; a pointer to a `SaveObject` member says which skin the close grants.
 */
#include "screens/SeasonalPopUpSteps.h"

#include "course/SessionData.h"
#include "platform/input/Input.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "services/AudioManager.h"

namespace lh::seasonal {

namespace {
constexpr float kInSeconds = 0.25f;
constexpr float kOutSeconds = 0.15f;
}  // namespace

void scaleIn(Behaviour& owner, EntityRef popup) {
    Entity* panel = popup.get();
    TweenManager* tweens = owner.services().tweens;
    if (panel && tweens) tweens->scale(*panel, 1.0f, kInSeconds).ease(Ease::OutSine);
}

void countAndWatch(Behaviour& owner, EntityRef popup, EntityRef hint, float& buffer, bool& isClick,
                   bool SaveObject::*skin) {
    // `buffer` is the caller's own counter, taken by reference so that it lasts from frame to
    // frame.
    buffer += 1;
    if (Entity* h = hint.get()) h->setOpacity(buffer > kTapGuardFrames ? 1.0f : kWaitingHintOpacity);
    const Input* input = owner.services().input;
    if (input && input->pointerHeld()) closeWhenAllowed(owner, popup, buffer, isClick, skin);
}

void closeWhenAllowed(Behaviour& owner, EntityRef popup, float buffer, bool& isClick, bool SaveObject::*skin) {
    if (buffer <= kTapGuardFrames || isClick) return;
    tweenOut(owner, popup, skin);
    isClick = true;
}

void tweenOut(Behaviour& owner, EntityRef popup, bool SaveObject::*skin) {
    Entity* panel = popup.get();
    TweenManager* tweens = owner.services().tweens;
    if (!panel || !tweens) return;
    tweens->kill(*panel);
    Scene* scene = &owner.scene();
    // The callback copies the handle and the member pointer and leaves `owner` out, since the
    // behaviour may be gone when the tween ends; the scene has to outlive it.
    tweens->scale(*panel, 0.0f, kOutSeconds).ease(Ease::OutSine).onComplete([scene, popup, skin] {
        if (SessionData* session = scene->find<SessionData>()) {
            session->isUnlockAquired = true;
            if (auto* audio = scene->find<AudioManager>()) audio->Play("Combo");
            // Set through the member pointer before the save, so the stored session includes the
            // skin.
            session->*skin = true;
            session->SaveSessionData();
        }
        if (Entity* e = popup.get()) e->setActive(false);
    });
}

}  // namespace lh::seasonal
