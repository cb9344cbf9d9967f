/*
 * Picks the entity to act on, finds the first behaviour there whose type has the named operation,
 * and returns what the registry's call gives.
 */
#include "platform/ui/Button.h"

#include <string>
#include <typeindex>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"

namespace lh {

bool Button::invoke() {
    // An unset target falls back to the button's own entity; a target that was set but no longer
    // exists leaves t null and fails below.
    Entity* t = target.isNull() ? &entity() : target.get();
    const std::string who = "Button \"" + entity().name() + "\": ";
    if (!t) {
        debugLog::line(who + "its target is gone");
        return false;
    }
    const TypeRegistry* types = services().types;
    if (!types) {
        debugLog::line(who + "no type registry to call \"" + operation + "\" with");
        return false;
    }
    for (const auto& c : t->components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        // typeid on the dereferenced pointer yields the object's actual class, not Behaviour, so
        // the lookup goes by the concrete type.
        if (!b || !types->hasOp(std::type_index(typeid(*b)), operation)) continue;
        OpArg arg;
        if (hasArgument) arg = argument;
        return types->call(*b, operation, arg);
    }
    debugLog::line(who + "no behaviour of \"" + t->name() + "\" has the operation \"" + operation + "\"");
    return false;
}

}  // namespace lh
