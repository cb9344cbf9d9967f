/*
 * Keeps one record for each registered C++ type, findable by name or by type, and runs operations
 * and routines on objects by name. The two maps hold plain pointers to records that types_ owns
 * through unique_ptr, so a pointer from find stays good while more types are added.
 */
#include "platform/assets/TypeRegistry.h"

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/scene/Behaviour.h"

namespace lh {

const FieldInfo* TypeInfo::field(std::string_view n) const {
    // The result points into the vector, so adding a field or registering the type again can
    // invalidate it.
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

void TypeInfo::addField(FieldInfo&& f) {
    if (field(f.name)) throw std::logic_error(name + ": a second field \"" + f.name + "\"");
    fields.push_back(std::move(f));
}

TypeInfo& TypeRegistry::addInfo(std::string name, std::type_index type) {
    if (auto it = byType_.find(type); it != byType_.end()) {
        // Registering again starts over, so the same registration twice gives the same type.
        TypeInfo& again = *it->second;
        // The record is emptied in place, which keeps pointers to it from earlier lookups usable.
        again.fields.clear();
        again.ops.clear();
        again.routines.clear();
        return again;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    TypeInfo& ref = *info;
    types_.push_back(std::move(info));
    byName_[std::move(name)] = &ref;
    byType_[type] = &ref;
    return ref;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

bool TypeRegistry::hasOp(std::type_index type, std::string_view op) const {
    const TypeInfo* info = find(type);
    return info && info->ops.count(std::string(op));
}

bool TypeRegistry::call(Object& target, std::string_view op, const OpArg& arg) const {
    // The lookup goes by the object's run-time class, so registering only its base class is not
    // enough.
    const TypeInfo* info = find(typeid(target));
    if (!info) {
        debugLog::line("Cannot call " + std::string(op) + ": unregistered type");
        return false;
    }
    auto it = info->ops.find(std::string(op));
    if (it == info->ops.end()) {
        debugLog::line(info->name + " has no operation " + std::string(op));
        return false;
    }
    // An operation without a parameter ignores arg, and one that takes a float also accepts an
    // int.
    if (!it->second(target, arg)) {
        debugLog::line(info->name + "." + std::string(op) + ": argument does not fit");
        return false;
    }
    return true;
}

std::optional<Routine> TypeRegistry::makeRoutine(Behaviour& owner, std::string_view name) const {
    // Unlike call, this logs nothing: an unregistered type and an unknown name both give nullopt.
    const TypeInfo* info = find(typeid(owner));
    if (!info) return std::nullopt;
    auto it = info->routines.find(std::string(name));
    if (it == info->routines.end()) return std::nullopt;
    return it->second(owner);
}

}  // namespace lh
