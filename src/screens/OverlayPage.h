#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace lh {

class Scene;

/// Marks a page or pop-up that lies over the play field. While its entity is active in the
/// hierarchy the frog cannot be launched (unless `locksLaunch` is off), and Escape (a phone's
/// back button) closes it by calling `closeOperation` on `closeTarget`.
///
/// A screen that opens over the play field only has to carry one of these on the entity it
/// switches on; the settings behaviour reads them every frame.
class OverlayPage : public Component {
public:
    bool locksLaunch = true;
    /// The entity whose behaviour closes the page; empty means the page's own entity.
    EntityRef closeTarget;
    /// Empty: Escape passes this page by.
    std::string closeOperation;

    /// Calls the close operation; false (and one debug-log line) when it cannot.
    bool close();

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("locksLaunch", &OverlayPage::locksLaunch)
            .field("closeTarget", &OverlayPage::closeTarget)
            .field("closeOperation", &OverlayPage::closeOperation);
    }
};

/// Some open page forbids the launch.
bool launchLocked(const Scene& scene);
/// Closes the page opened last among those that can be closed; false when there is none.
bool closeTopOverlay(Scene& scene);

}  // namespace lh
