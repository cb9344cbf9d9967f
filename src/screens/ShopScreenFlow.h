#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

/// Times the fades around the shop on the challenges screen: the screen switches only while
/// the fade covers it. Opening (the challenges screen becoming active) waits for the fade-out
/// and then fades in on the shop's window; closing fades out, switches back to the main screen
/// and fades in on it.
class ShopScreenFlow : public Behaviour {
public:
    /// The shop's window, shown once the fade-out covers the screen.
    EntityRef window;
    /// Length of one fade of the screen transitions, seconds.
    float fadeSeconds = 0.3f;

    /// The back button.
    void Close();

    void onEnable() override;

private:
    Routine fadeIn();
    Routine fadeOut();

    bool isClosing_ = false;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("window", &ShopScreenFlow::window).field("fadeSeconds", &ShopScreenFlow::fadeSeconds);
    }
};

}  // namespace lh
