#pragma once
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/assets/FieldReaders.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/time/Routine.h"

namespace lh {

class Behaviour;
class Component;

/// The optional argument of an operation called from data (a button, an animation event).
using OpArg = std::variant<std::monostate, int, float>;

struct FieldInfo {
    std::string name;
    /// Reads the value from data into the object; returns an error message or empty.
    std::function<std::string(Object&, const JsonValue&, LoadContext&)> read;
    /// What writes the value `read` put into an object into another one of the same type, for
    /// templates that read their data once and copy it into every copy they make. Reads into
    /// `scratch` as `read` does, then sets `apply`; leaves it empty for a value that cannot be
    /// copied. Empty for fields registered without it.
    using Apply = std::function<void(Object&)>;
    std::function<std::string(Object& scratch, const JsonValue&, LoadContext&, Apply& apply)> prepare;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    bool isComponent = false;
    bool isDataAsset = false;
    std::function<std::unique_ptr<Object>()> create;
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, std::function<bool(Object&, const OpArg&)>> ops;
    std::unordered_map<std::string, std::function<Routine(Object&)>> routines;

    const FieldInfo* field(std::string_view n) const;
    /// Adds a field; throws std::logic_error if the type already has one of that key.
    void addField(FieldInfo&& f);
};

template <class T>
class TypeBuilder;

/// A type that declares the fields data can set beside its members, as the last thing in its
/// class:
///
///     template <class Fields>
///     static void describe(Fields& f) {
///         f.field("speed", &Swoop::speed).field("time", &Swoop::time);
///     }
///
/// Adding the type to the registry registers them: the declaration is the registration. Any
/// other reader of a type's fields (the save file, a field list) calls the same function with a
/// visitor of its own that has `field(key, member)`. A class without its own inherits its base
/// class's; one that has its own and a base with fields calls the base's from it.
template <class T, class Fields>
concept DescribesFields = requires(Fields& f) { T::describe(f); };

/// Every type that data can name: behaviours, platform components, data assets and plain
/// records. Fields carry the names the data uses; operations and routines can be called by name.
class TypeRegistry {
public:
    /// Registers T under `name` with the fields it describes, if it does; the builder adds
    /// more. Adding a type again registers it afresh. A second field of one key throws
    /// std::logic_error: data could only ever reach the first.
    template <class T>
    TypeBuilder<T> add(std::string name);

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    template <class T>
    const TypeInfo* find() const {
        return find(typeid(T));
    }

    /// Calls an operation by name on an object of a registered type. False (and one debug-log
    /// line) when the type has no such operation or the argument does not fit.
    bool call(Object& target, std::string_view op, const OpArg& arg = {}) const;
    bool hasOp(std::type_index type, std::string_view op) const;
    /// Makes the routine registered under `name` for the behaviour's type.
    std::optional<Routine> makeRoutine(Behaviour& owner, std::string_view name) const;

    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

private:
    /// The type's record, new or emptied of what an earlier registration gave it.
    TypeInfo& addInfo(std::string name, std::type_index type);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

/// Fluent registration: `types.add<AnchorBehavior>("AnchorBehavior").field("maxDragDistance",
/// &AnchorBehavior::maxDragDistance).op("Launch", &AnchorBehavior::Launch);`
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

    /// A field by its member; a member of a base class of T counts as T's own.
    template <class M, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& field(std::string name, M C::*member) {
        FieldInfo f{std::move(name),
                    [member](Object& o, const JsonValue& v, LoadContext& ctx) {
                        return fields::read(static_cast<T&>(o).*member, v, ctx);
                    },
                    {}};
        if constexpr (std::is_copy_constructible_v<M> && std::is_copy_assignable_v<M>)
            f.prepare = [member](Object& o, const JsonValue& v, LoadContext& ctx, FieldInfo::Apply& apply) {
                T& scratch = static_cast<T&>(o);
                std::string err = fields::read(scratch.*member, v, ctx);
                if (err.empty())
                    apply = [member, value = scratch.*member](Object& dst) { static_cast<T&>(dst).*member = value; };
                return err;
            };
        return addField(std::move(f));
    }

    /// A field whose value goes through a setter (platform components that must react).
    template <class V>
    TypeBuilder& property(std::string name, std::function<void(T&, V)> set) {
        FieldInfo f{std::move(name),
                    [set](Object& o, const JsonValue& v, LoadContext& ctx) {
                        V value{};
                        std::string err = fields::read(value, v, ctx);
                        if (err.empty()) set(static_cast<T&>(o), std::move(value));
                        return err;
                    },
                    {}};
        // The setter runs on each copy, never on the scratch object (it may look at its entity).
        if constexpr (std::is_copy_constructible_v<V>)
            f.prepare = [set](Object&, const JsonValue& v, LoadContext& ctx, FieldInfo::Apply& apply) {
                V value{};
                std::string err = fields::read(value, v, ctx);
                if (err.empty()) apply = [set, value](Object& dst) { set(static_cast<T&>(dst), value); };
                return err;
            };
        return addField(std::move(f));
    }
    /// The same with the value's type taken from the setter: `property("enabled", [](Swoop& s,
    /// bool on) { s.setEnabled(on); })`.
    template <class Set>
        requires requires { &Set::operator(); }
    TypeBuilder& property(std::string name, Set set) {
        using V = typename SetterValue<decltype(&Set::operator())>::type;
        return property<V>(std::move(name), std::function<void(T&, V)>(std::move(set)));
    }

    TypeBuilder& op(std::string name, void (T::*fn)()) {
        info_->ops[std::move(name)] = [fn](Object& o, const OpArg&) {
            (static_cast<T&>(o).*fn)();
            return true;
        };
        return *this;
    }
    TypeBuilder& op(std::string name, void (T::*fn)(int)) {
        info_->ops[std::move(name)] = [fn](Object& o, const OpArg& a) {
            if (const int* i = std::get_if<int>(&a)) {
                (static_cast<T&>(o).*fn)(*i);
                return true;
            }
            return false;
        };
        return *this;
    }
    TypeBuilder& op(std::string name, void (T::*fn)(float)) {
        info_->ops[std::move(name)] = [fn](Object& o, const OpArg& a) {
            if (const float* f = std::get_if<float>(&a)) {
                (static_cast<T&>(o).*fn)(*f);
                return true;
            }
            if (const int* i = std::get_if<int>(&a)) {
                (static_cast<T&>(o).*fn)(static_cast<float>(*i));
                return true;
            }
            return false;
        };
        return *this;
    }
    TypeBuilder& routine(std::string name, Routine (T::*fn)()) {
        info_->routines[std::move(name)] = [fn](Object& o) { return (static_cast<T&>(o).*fn)(); };
        return *this;
    }

private:
    template <class Call>
    struct SetterValue;
    template <class Lambda, class Target, class V>
    struct SetterValue<void (Lambda::*)(Target&, V) const> {
        using type = std::decay_t<V>;
    };

    TypeBuilder& addField(FieldInfo&& f) {
        info_->addField(std::move(f));
        return *this;
    }

    TypeInfo* info_;
};

template <class T>
TypeBuilder<T> TypeRegistry::add(std::string name) {
    TypeInfo& info = addInfo(std::move(name), typeid(T));
    info.isComponent = std::derived_from<T, Component>;
    info.isDataAsset = std::derived_from<T, DataAsset>;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<Object>(new T()); };
    TypeBuilder<T> builder(info);
    if constexpr (DescribesFields<T, TypeBuilder<T>>) T::describe(builder);
    return builder;
}

}  // namespace lh
