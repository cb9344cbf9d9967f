/*
 * Plays a recorded path back on a sprite entity of its own, one sample per lateUpdate. awake
 * creates that entity hidden, follow installs a path and rewinds, and frame_ is then the index of
 * the next sample to show.
 */
#include "course/GhostFrog.h"

#include "platform/render/Sprite.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/ui/Label.h"
#include "state/PlayerSpriteTemplate.h"

namespace lh {

namespace {

const Picture* pictureOf(const PlayerSpriteTemplate& t, uint8_t sprite) {
    // Same order as spriteIndex in DailyRun.cpp. An index from kHidden up gives null, which makes
    // lateUpdate hide the ghost for that frame.
    const Picture* const pictures[] = {t.idle, t.jump, t.fall, t.fallOhno, t.succesful, t.defaultIdle, t.idleOhno};
    return sprite < GhostSample::kHidden ? pictures[sprite] : nullptr;
}

}  // namespace

void GhostFrog::awake() {
    if (frog) frog_ = scene().instantiate(*frog, Vec3{}, 0).ref();
    hide();
}

Sprite* GhostFrog::sprite() const {
    Entity* e = frog_.get();
    return e ? e->get<Sprite>() : nullptr;
}

void GhostFrog::follow(GhostPath path) {
    path_ = std::move(path);
    frame_ = 0;
    // No recorded score is expected to be -1, so the first sample writes the label even at score
    // 0.
    shownScore_ = -1;
}

void GhostFrog::hide() {
    if (Sprite* s = sprite()) s->visible = false;
    if (Label* l = scoreLabel.get()) l->entity().setActive(false);
}

void GhostFrog::lateUpdate() {
    if (!path_) return;
    // Once past its run's last frame the ghost has gone; so has the frog of that run.
    if (frame_ >= path_->frames.size()) {
        // The extra increment moves frame_ past the size, so hide runs once and later frames just
        // return.
        if (frame_ == path_->frames.size()) {
            hide();
            ++frame_;
        }
        return;
    }
    // Advances before the picture is checked, so hidden frames still take their time.
    const GhostSample& s = path_->frames[frame_++];
    Sprite* picture = sprite();
    const Picture* look = sprTemp ? pictureOf(*sprTemp, s.sprite) : nullptr;
    if (!picture || !look) {
        hide();
        return;
    }
    picture->picture = look;
    picture->flipX = s.flipX;
    picture->visible = true;
    picture->color.a = opacity;
    Entity& e = picture->entity();
    e.setPosition({s.x, s.y, e.position().z});
    ++dailyState(services()).ghostFrames;
    if (Label* l = scoreLabel.get()) {
        if (!l->entity().activeSelf()) l->entity().setActive(true);
        if (s.score != shownScore_) l->setText("GHOST " + std::to_string(s.score));
        shownScore_ = s.score;
    }
}

}  // namespace lh
