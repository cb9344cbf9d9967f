/*
 * Decides, from the pages found in a scene, whether the launch is blocked and which page a close
 * request reaches. The chosen page then searches its target's behaviours for the first whose
 * registered type has the named operation, and calls it.
 */
#include "screens/OverlayPage.h"

#include <typeindex>
#include <vector>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"

namespace lh {

bool OverlayPage::close() {
    // A target that was set but no longer resolves gives null, not the page's own entity, and ends
    // in the log line.
    Entity* t = closeTarget.isNull() ? &entity() : closeTarget.get();
    const TypeRegistry* types = services().types;
    if (t && types) {
        for (const auto& c : t->components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (b && types->hasOp(std::type_index(typeid(*b)), closeOperation))
                return types->call(*b, closeOperation, OpArg{});
        }
    }
    debugLog::line("Page \"" + entity().name() + "\": nothing closes it with \"" + closeOperation + "\"");
    return false;
}

bool launchLocked(const Scene& scene) {
    for (const OverlayPage* page : scene.findAll<OverlayPage>())
        if (page->locksLaunch) return true;
    return false;
}

bool closeTopOverlay(Scene& scene) {
    // Lookups list components in the order their entities became active: the last one listed
    // is the page opened last, the one on top.
    const std::vector<OverlayPage*> pages = scene.findAll<OverlayPage>();
    // Only the topmost closable page is tried; if its close fails, pages beneath stay untouched.
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        if (!(*it)->closeOperation.empty()) return (*it)->close();
    return false;
}

}  // namespace lh
