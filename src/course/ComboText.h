#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

/// The "+2" that floats up from a platform that was jumped over: it rises and flashes through
/// red, cyan and green, fades out and removes itself. Its entity stays in world units where the
/// marker was; the label on its canvas is put on that point of the screen every frame, so the
/// text keeps to its spot in the pond while the camera moves.
class ComboText : public Behaviour {
public:
    void TweenComboUp();
    void TweenColors();

    void onEnable() override;
    void lateUpdate() override;

private:
    void followCamera();
};

}  // namespace lh
