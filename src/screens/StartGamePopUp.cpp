/*
 * Bobs an entity around the height it had when switched on and projects its position to the screen
 * for its canvas child. The first update that finds the anchor held counts the play, if this is
 * the start of a game, and starts a fade that ends by destroying the entity.
 */
#include "screens/StartGamePopUp.h"

#include <cmath>

#include "frog/AnchorBehavior.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/UiRect.h"
#include "state/SessionData.h"

namespace lh {

void StartGamePopUp::onEnable() {
    pos = entity().position();
    followCamera();
}

void StartGamePopUp::update() {
    if (!explained) {
        auto* anchor = scene().find<AnchorBehavior>();
        if (anchor && anchor->isHeld) {
            if (auto* session = scene().find<SessionData>(); session && isStartOfGame)
                SaveObject::countUp(session->totalPlaytimes);
            TweenOut();
            // Updates go on during the fade, so this flag keeps a held anchor from counting the
            // play again.
            explained = true;
        }
    }
    const double t = services().time ? services().time->time : 0.0;
    const Vec3 here = entity().position();
    // Measured from the stored height, not the current one, so offsets don't add up: stored at 2
    // with height 0.5, it stays between 1.5 and 2.5.
    entity().setPosition({here.x, pos.y + static_cast<float>(std::sin(t * speed)) * height, here.z});
}

void StartGamePopUp::lateUpdate() {
    followCamera();
}

void StartGamePopUp::followCamera() {
    UiRect* rect = entity().getInChildren<UiRect>();
    const Camera* camera = scene().find<Camera>();
    if (!rect || !camera) return;
    const Vec3 screen = camera->worldToScreen(entity().position());
    rect->setScreenPosition({screen.x, screen.y});
}

void StartGamePopUp::TweenOut() {
    TweenManager* tweens = services().tweens;
    Entity& e = entity();
    if (!tweens) {
        scene().destroy(&e);
        return;
    }
    tweens->kill(e);
    tweens->opacity(e, 0.0f, kFadeSeconds).ease(Ease::InOutSine).onComplete([ref = e.ref()] {
        if (Entity* self = ref.get()) self->scene().destroy(self);
    });
}

}  // namespace lh
