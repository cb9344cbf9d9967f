/*
 * Turns parsed JSON values into typed C++ values, with one reader for each kind of field. A reader
 * returns a message when the value does not match, and applyFields or readArray hands that message
 * to ctx.fail while the key or index is still pushed, so the error names the place. Plain values
 * are stored at once, but references to entities and components are queued in ctx.deferred as
 * closures that fill the target later. Records and arrays recurse: readRecord goes back into
 * applyFields, and readArray calls its element callback for each index.
 */
#include "platform/assets/FieldReaders.h"

#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include <limits>

#include "platform/assets/detail/DataText.h"
#include "platform/assets/detail/JsonFields.h"
#include "platform/assets/detail/LoadContext.h"

namespace lh {

using nlohmann::json;

namespace {

std::string typeOf(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        // Integers and floats get different words, so that 1.5 in an int field reads "expected an
        // integer, got a number".
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a number";
        default:
            return "something else";
    }
}

/// Reads an array of 2 to `n` numbers; false when the array has the wrong shape. A number out
/// of range fails at its own place.
bool readFloats(const json& j, float* out, size_t n, bool allowShort, LoadContext& ctx) {
    // Fewer than n numbers pass only with allowShort, and then the slots the array does not reach
    // keep what the caller preset.
    if (!j.is_array() || j.size() > n || (!allowShort && j.size() != n) || j.size() < 2) return false;
    // Types are tested for the whole array before the first write, so a false result leaves out
    // untouched.
    for (size_t i = 0; i < j.size(); ++i)
        if (!j[i].is_number()) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (std::string problem = dataFloatProblem(j[i]); !problem.empty()) {
            // The index joins the place, so a bad y is reported at element 1 and not at the whole
            // vector.
            LoadContext::Push p(ctx, std::to_string(i));
            ctx.fail(problem);
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

}  // namespace

std::string expected(const char* what, const json& j) {
    return std::string("expected ") + what + ", got " + typeOf(j);
}

// nlohmann::json keeps the keys of an object sorted, so fields are set in key order and not in the
// order the file spells them. Fields set before a failing one keep their new values.
void applyFields(Object& obj, const TypeInfo& info, const json& comp, LoadContext& ctx, bool skipType) {
    for (auto it = comp.begin(); it != comp.end(); ++it) {
        // A component's object names its type beside its fields. Records and overrides pass false,
        // so there "type" is looked up like any other field.
        if (skipType && it.key() == "type") continue;
        LoadContext::Push p(ctx, it.key());
        const FieldInfo* f = info.field(it.key());
        // f is dereferenced on the next line, so this relies on ctx.fail not returning.
        if (!f) ctx.fail("unknown field \"" + it.key() + "\" of " + info.name);
        std::string err = f->read(obj, JsonValue(it.value()), ctx);
        if (!err.empty()) ctx.fail(err);
    }
}

namespace fields {

std::string read(bool& out, const JsonValue& v, LoadContext&) {
    if (!v.json().is_boolean()) return expected("a boolean", v.json());
    out = v.json().get<bool>();
    return {};
}

std::string read(int& out, const JsonValue& v, LoadContext&) {
    const json& j = v.json();
    if (!j.is_number_integer() && !j.is_number_unsigned()) return expected("an integer", j);
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Compared in the type the parser stored, before any narrowing: 3000000000 is held as
    // unsigned, exceeds 2147483647 and is refused instead of wrapping.
    bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(hi)
                                       : j.get<int64_t>() >= lo && j.get<int64_t>() <= hi;
    if (!fits) return "integer " + j.dump() + " does not fit the field";
    out = j.get<int>();
    return {};
}

std::string read(float& out, const JsonValue& v, LoadContext&) {
    if (!v.json().is_number()) return expected("a number", v.json());
    if (std::string problem = dataFloatProblem(v.json()); !problem.empty()) return problem;
    out = v.json().get<float>();
    return {};
}

std::string read(std::string& out, const JsonValue& v, LoadContext&) {
    if (!v.json().is_string()) return expected("a string", v.json());
    out = v.json().get<std::string>();
    return {};
}

std::string read(Vec2& out, const JsonValue& v, LoadContext& ctx) {
    // Needs no preset values, because a true result from readFloats means that both slots were
    // written.
    float f[2];
    if (!readFloats(v.json(), f, 2, false, ctx)) return expected("[x, y]", v.json());
    out = {f[0], f[1]};
    return {};
}

std::string read(Vec3& out, const JsonValue& v, LoadContext& ctx) {
    // The preset zero becomes z for a short array: [3, 4] gives (3, 4, 0).
    float f[3] = {0, 0, 0};
    if (!readFloats(v.json(), f, 3, true, ctx)) return expected("[x, y] or [x, y, z]", v.json());
    out = {f[0], f[1], f[2]};
    return {};
}

std::string read(Color& out, const JsonValue& v, LoadContext& ctx) {
    const json& j = v.json();
    if (j.is_string()) {
        auto c = Color::parse(j.get<std::string>());
        if (!c) return "not a colour: \"" + j.get<std::string>() + "\" (use #RRGGBB, #RRGGBBAA or a colour name)";
        out = *c;
        return {};
    }
    // A missing fourth number stays 1, so [1, 0, 0] gives {1, 0, 0, 1}. The size test comes first
    // because readFloats with allowShort would also take two numbers.
    float f[4] = {1, 1, 1, 1};
    if (j.is_array() && j.size() >= 3 && readFloats(j, f, 4, true, ctx)) {
        out = {f[0], f[1], f[2], f[3]};
        return {};
    }
    return expected("a colour (\"#RRGGBB\" or [r, g, b, a])", j);
}

std::string read(EntityRef& out, const JsonValue& v, LoadContext& ctx) {
    const json& j = v.json();
    if (j.is_null()) {
        out = nullptr;
        return {};
    }
    if (!j.is_string()) return expected("an entity path", j);
    // out is captured by reference, so the object that holds it must stay at its address until the
    // queue has run. The place is stored now, because ctx will have moved on by then.
    ctx.deferred.push_back({ctx.here(), j.get<std::string>(), [&out](Entity* e) {
                                out = EntityRef(e);
                                return std::string();
                            }});
    return {};
}

std::string readComponentRef(std::type_index type, std::function<void(Component*)> assign, const JsonValue& v,
                             LoadContext& ctx) {
    const json& j = v.json();
    if (j.is_null()) {
        assign(nullptr);
        return {};
    }
    if (!j.is_string()) return expected("the path of an entity", j);
    const TypeInfo* info = ctx.types->find(type);
    // The name serves only the error text, so an unregistered type can still be resolved.
    std::string typeName = info ? info->name : "the wanted component";
    ctx.deferred.push_back({ctx.here(), j.get<std::string>(), [type, assign, typeName](Entity* e) {
                                // The class must match exactly: a component of a class derived
                                // from the wanted one is passed over, and the first match wins.
                                for (auto& c : e->components())
                                    if (const Component& comp = *c; std::type_index(typeid(comp)) == type) {
                                        assign(c.get());
                                        return std::string();
                                    }
                                return "entity \"" + e->name() + "\" has no " + typeName;
                            }});
    return {};
}

std::string readAssetRef(std::type_index type, std::function<void(const void*)> assign, const JsonValue& v,
                         LoadContext& ctx) {
    const json& j = v.json();
    if (j.is_null()) {
        assign(nullptr);
        return {};
    }
    if (!j.is_string()) return expected("an asset name", j);
    std::string err;
    // Assets are looked up at once and not queued, since they do not depend on the entity tree.
    // The pointer comes back untyped, so the cast inside assign must name the same type as the
    // type argument.
    const void* p = ctx.assets->resolve(type, j.get<std::string>(), err);
    if (!p) return err;
    assign(p);
    return {};
}

std::string read(const EntityTemplate*& out, const JsonValue& v, LoadContext& ctx) {
    const json& j = v.json();
    if (j.is_null()) {
        out = nullptr;
        return {};
    }
    if (!j.is_string()) return expected("a template name", j);
    std::string err;
    out = ctx.assets->findTemplate(j.get<std::string>(), err);
    return out ? std::string() : err;
}

std::string readArray(const JsonValue& v, LoadContext& ctx, const std::function<void(size_t)>& resize,
                      const std::function<std::string(size_t, const JsonValue&)>& element) {
    const json& j = v.json();
    if (!j.is_array()) return expected("an array", j);
    // Sized once, before the first element is read: queued references point into the storage, and
    // growing it later would move the elements away from them.
    resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Push p(ctx, std::to_string(i));
        std::string err = element(i, JsonValue(j[i]));
        // Failing here instead of returning the message keeps the index in the place, since the
        // Push ends with this loop body.
        if (!err.empty()) ctx.fail(err);
    }
    return {};
}

std::string readEnum(int& out, const std::vector<std::string>& names, const JsonValue& v, LoadContext&) {
    const json& j = v.json();
    if (!j.is_string()) return expected("one of the names", j);
    std::string s = j.get<std::string>();
    // The position is the value: with the names "Low" and "High", "High" gives 1. Case counts.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) {
            out = static_cast<int>(i);
            return {};
        }
    std::string all;
    for (const auto& n : names)
        all += (all.empty() ? "" : ", ") + n;
    return "unknown value \"" + s + "\" (one of: " + all + ")";
}

std::string readRecord(Object& out, std::type_index type, const JsonValue& v, LoadContext& ctx) {
    const TypeInfo* info = ctx.types->find(type);
    if (!info) return "record type is not registered";
    const json& j = v.json();
    if (!j.is_object()) return expected("an object", j);
    // Field errors do not come back through the return value, because applyFields fails at the
    // field's own place. Members that the object leaves out keep their values.
    applyFields(out, *info, j, ctx, false);
    return {};
}

}  // namespace fields
}  // namespace lh
