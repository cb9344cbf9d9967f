#pragma once

#include "objects/DeathWatcher.h"
#include "platform/scene/Handle.h"

namespace lh {

class EntityTemplate;
class Label;

/// The aim-assist offer: watch the house advertisement to the end and the aim line is shown
/// for a while. It closes with the reward once the advertisement has finished, without it from
/// its close button, and at once when the frog dies.
class AimPopUp : public DeathWatcher {
public:
    static constexpr const char* kOfferText =
        "<color=#FFC360>WATCH AD</color>\nAnd get <color=#73FFA8>Aim-Assist</color> Power Up \nfor limited time!";

    Ref<Label> _txt;
    /// The watch button.
    EntityRef _button;
    /// Deactivated when the power-up is granted.
    EntityRef _aimAssist;
    /// The burst made at the frog when the power-up is granted.
    const EntityTemplate* particles = nullptr;

    /// The aim button's action: the offer opens (and scales in as it becomes active).
    void Open();
    void TweenPopUp();
    /// Closes with the reward: the power-up is granted once the pop-up has scaled out.
    void TweenDown();
    /// The close button's action.
    void TweenDownWithoutReward();
    /// Gone at once, without reward: the frog has died.
    void SetActiveFalse();
    void frogDied() override { SetActiveFalse(); }

    void onEnable() override;
    void onDisable() override;

private:
    void scaleOut(bool reward);
    void grant();

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("_txt", &AimPopUp::_txt)
            .field("_button", &AimPopUp::_button)
            .field("_aimAssist", &AimPopUp::_aimAssist)
            .field("particles", &AimPopUp::particles);
    }
};

}  // namespace lh
