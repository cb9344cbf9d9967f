#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class PlayerScript;

/// The meter of the aim-assist power-up: its bar's width is the share left. The frog shows the
/// meter exactly while the power-up lasts.
class AimAssistUI : public Behaviour {
public:
    /// The bar, scaled horizontally.
    EntityRef timer;

    void CheckStatus();
    void TweenScale();

    void start() override;
    void onEnable() override;
    void update() override;

private:
    PlayerScript* ps = nullptr;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("timer", &AimAssistUI::timer);
    }
};

}  // namespace lh
