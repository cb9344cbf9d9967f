#pragma once
// The steps the October and December pop-ups share: they differ only in the skin they grant.
#include "course/SaveObject.h"
#include "platform/scene/Handle.h"

namespace lh {

class Behaviour;

namespace seasonal {

/// Frames after opening during which a held pointer does not close the pop-up.
constexpr float kTapGuardFrames = 60;

/// Scales `popup` in from the scale the screen gave it.
void scaleIn(Behaviour& owner, EntityRef popup);
/// How faint the "touch to continue" hint is while a touch cannot close the pop-up yet.
constexpr float kWaitingHintOpacity = 0.3f;

/// Counts the frame; past the guard, the first held pointer closes the pop-up once. `hint`
/// stays faint until a touch can close it.
void countAndWatch(Behaviour& owner, EntityRef popup, EntityRef hint, float& buffer, bool& isClick,
                   bool SaveObject::*skin);
/// Escape (a phone's back button): closes the pop-up as the hold does, under the same guard,
/// so it can neither close nor grant earlier than the hold could.
void closeWhenAllowed(Behaviour& owner, EntityRef popup, float buffer, bool& isClick, bool SaveObject::*skin);
/// Scales `popup` out; once gone, the skin is won, "Combo" sounds, the new-skin notice is
/// raised and the session saved, and `popup` is deactivated.
void tweenOut(Behaviour& owner, EntityRef popup, bool SaveObject::*skin);

}  // namespace seasonal
}  // namespace lh
