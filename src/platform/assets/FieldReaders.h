#pragma once
#include <concepts>
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/assets/DataAsset.h"
#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/scene/Entity.h"  // Ref<T> needs the complete entity
#include "platform/scene/Handle.h"
#include "platform/scene/Object.h"

namespace lh {

class Component;
class EntityTemplate;
/// One value of a data file (opaque here; the loader defines it).
class JsonValue;
/// The loader's state while it builds an entity tree: where in which file it is, and the
/// references still to resolve.
class LoadContext;

/// Names of an enumeration's values as data spells them, in value order from 0.
/// Specialise for each enum that data sets: `template <> struct EnumNames<death> { ... }`.
template <class E>
struct EnumNames;

/// Readers of one field value from data. Each returns an error message, or an empty string.
namespace fields {

std::string read(bool& out, const JsonValue& v, LoadContext& ctx);
std::string read(int& out, const JsonValue& v, LoadContext& ctx);
std::string read(float& out, const JsonValue& v, LoadContext& ctx);
std::string read(std::string& out, const JsonValue& v, LoadContext& ctx);
std::string read(Vec2& out, const JsonValue& v, LoadContext& ctx);
std::string read(Vec3& out, const JsonValue& v, LoadContext& ctx);
std::string read(Color& out, const JsonValue& v, LoadContext& ctx);
/// A path to an entity: inside a template relative to its root ("Ball/Hook", "." for the
/// root), in a scene from the scene's roots. Resolved once the whole tree exists.
std::string read(EntityRef& out, const JsonValue& v, LoadContext& ctx);
std::string read(const EntityTemplate*& out, const JsonValue& v, LoadContext& ctx);

std::string readComponentRef(std::type_index type, std::function<void(Component*)> assign, const JsonValue& v,
                             LoadContext& ctx);
std::string readAssetRef(std::type_index type, std::function<void(const void*)> assign, const JsonValue& v,
                         LoadContext& ctx);
std::string readArray(const JsonValue& v, LoadContext& ctx, const std::function<void(size_t)>& resize,
                      const std::function<std::string(size_t, const JsonValue&)>& element);
std::string readEnum(int& out, const std::vector<std::string>& names, const JsonValue& v, LoadContext& ctx);
/// A nested record of a registered type (for example one entry of a sound table).
std::string readRecord(Object& out, std::type_index type, const JsonValue& v, LoadContext& ctx);

/// A reference to a component: the path of the entity that carries it.
template <class T>
    requires std::derived_from<T, Component>
std::string read(Ref<T>& out, const JsonValue& v, LoadContext& ctx) {
    return readComponentRef(
        typeid(T), [&out](Component* c) { out = Ref<T>(static_cast<T*>(c)); }, v, ctx);
}

/// A reference to an asset by name.
template <class T>
    requires(IsAsset<T>::value || std::derived_from<T, DataAsset>)
std::string read(const T*& out, const JsonValue& v, LoadContext& ctx) {
    return readAssetRef(
        typeid(T), [&out](const void* p) { out = static_cast<const T*>(p); }, v, ctx);
}

template <class E>
    requires std::is_enum_v<E>
std::string read(E& out, const JsonValue& v, LoadContext& ctx) {
    int i = static_cast<int>(out);
    std::string err = readEnum(i, EnumNames<E>::names(), v, ctx);
    if (err.empty()) out = static_cast<E>(i);
    return err;
}

template <class T>
    requires(std::derived_from<T, Object> && !std::derived_from<T, Component> && !std::derived_from<T, DataAsset>)
std::string read(T& out, const JsonValue& v, LoadContext& ctx) {
    return readRecord(out, typeid(T), v, ctx);
}

template <class T>
std::string read(std::vector<T>& out, const JsonValue& v, LoadContext& ctx) {
    return readArray(
        v, ctx, [&out](size_t n) { out.resize(n); },
        [&out, &ctx](size_t i, const JsonValue& e) { return read(out[i], e, ctx); });
}

}  // namespace fields
}  // namespace lh
