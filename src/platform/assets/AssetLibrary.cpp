#include "platform/assets/AssetLibrary.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/assets/TypeRegistry.h"
#include "platform/assets/detail/JsonValue.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

namespace lh {

using nlohmann::json;

// ---- load context -------------------------------------------------------------------------

class LoadContext {
public:
    std::string file;
    std::vector<std::string> pointer;
    AssetLibrary* assets = nullptr;
    TypeRegistry* types = nullptr;
    Scene* scene = nullptr;
    Entity* root = nullptr;              // template: paths are relative to this entity
    std::vector<Entity*>* sceneRoots = nullptr;  // scene file: paths start at one of these

    struct Deferred {
        std::string where;
        std::string path;
        std::function<std::string(Entity*)> assign;
    };
    std::vector<Deferred> deferred;

    std::string here() const {
        std::string out;
        for (const auto& p : pointer) {
            out += '/';
            for (char c : p) {
                if (c == '~')
                    out += "~0";
                else if (c == '/')
                    out += "~1";
                else
                    out += c;
            }
        }
        return out.empty() ? "/" : out;
    }
    [[noreturn]] void fail(const std::string& what) const { throw LoadError(file + ": " + here() + ": " + what); }
    [[noreturn]] void failAt(const std::string& where, const std::string& what) const {
        throw LoadError(file + ": " + where + ": " + what);
    }

    struct Push {
        LoadContext& c;
        Push(LoadContext& ctx, std::string seg) : c(ctx) { c.pointer.push_back(std::move(seg)); }
        ~Push() { c.pointer.pop_back(); }
    };

    Entity* resolvePath(const std::string& path) const {
        if (sceneRoots) {
            auto slash = path.find('/');
            std::string first = path.substr(0, slash);
            Entity* cur = nullptr;
            for (Entity* r : *sceneRoots)
                if (r->name() == first) {
                    cur = r;
                    break;
                }
            if (!cur) return nullptr;
            return slash == std::string::npos ? cur : walk(cur, path.substr(slash + 1));
        }
        if (!root) return nullptr;
        if (path.empty() || path == ".") return root;
        return walk(root, path);
    }

    void resolveAll() {
        for (auto& d : deferred) {
            Entity* e = resolvePath(d.path);
            if (!e) failAt(d.where, "no entity at path \"" + d.path + "\"");
            std::string err = d.assign(e);
            if (!err.empty()) failAt(d.where, err);
        }
        deferred.clear();
    }

private:
    static Entity* walk(Entity* from, const std::string& rest) {
        Entity* cur = from;
        size_t start = 0;
        while (cur && start <= rest.size()) {
            size_t slash = rest.find('/', start);
            std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            cur = part == "." ? cur : (part == ".." ? cur->parent() : cur->childAny(part));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return cur;
    }
};

// ---- field readers ------------------------------------------------------------------------

namespace {

std::string typeOf(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        case json::value_t::number_float: return "a number";
        default: return "something else";
    }
}

std::string expected(const char* what, const json& j) { return std::string("expected ") + what + ", got " + typeOf(j); }

bool readFloats(const json& j, float* out, size_t n, bool allowShort) {
    if (!j.is_array() || j.size() > n || (!allowShort && j.size() != n) || j.size() < 2) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

}  // namespace

namespace fields {

std::string read(bool& out, const JsonValue& v, LoadContext&) {
    if (!v.json().is_boolean()) return expected("a boolean", v.json());
    out = v.json().get<bool>();
    return {};
}

std::string read(int& out, const JsonValue& v, LoadContext&) {
    const json& j = v.json();
    if (!j.is_number_integer() && !j.is_number_unsigned()) return expected("an integer", j);
    out = j.get<int>();
    return {};
}

std::string read(float& out, const JsonValue& v, LoadContext&) {
    if (!v.json().is_number()) return expected("a number", v.json());
    out = v.json().get<float>();
    return {};
}

std::string read(std::string& out, const JsonValue& v, LoadContext&) {
    if (!v.json().is_string()) return expected("a string", v.json());
    out = v.json().get<std::string>();
    return {};
}

std::string read(Vec2& out, const JsonValue& v, LoadContext&) {
    float f[2];
    if (!readFloats(v.json(), f, 2, false)) return expected("[x, y]", v.json());
    out = {f[0], f[1]};
    return {};
}

std::string read(Vec3& out, const JsonValue& v, LoadContext&) {
    float f[3] = {0, 0, 0};
    if (!readFloats(v.json(), f, 3, true)) return expected("[x, y] or [x, y, z]", v.json());
    out = {f[0], f[1], f[2]};
    return {};
}

std::string read(Color& out, const JsonValue& v, LoadContext&) {
    const json& j = v.json();
    if (j.is_string()) {
        auto c = Color::parse(j.get<std::string>());
        if (!c) return "not a colour: \"" + j.get<std::string>() + "\" (use #RRGGBB, #RRGGBBAA or a colour name)";
        out = *c;
        return {};
    }
    float f[4] = {1, 1, 1, 1};
    if (j.is_array() && j.size() >= 3 && readFloats(j, f, 4, true)) {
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
    std::string typeName = info ? info->name : "the wanted component";
    ctx.deferred.push_back({ctx.here(), j.get<std::string>(), [type, assign, typeName](Entity* e) {
                                for (auto& c : e->components())
                                    if (std::type_index(typeid(*c)) == type) {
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
    resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Push p(ctx, std::to_string(i));
        std::string err = element(i, JsonValue(j[i]));
        if (!err.empty()) ctx.fail(err);
    }
    return {};
}

std::string readEnum(int& out, const std::vector<std::string>& names, const JsonValue& v, LoadContext&) {
    const json& j = v.json();
    if (!j.is_string()) return expected("one of the names", j);
    std::string s = j.get<std::string>();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) {
            out = static_cast<int>(i);
            return {};
        }
    std::string all;
    for (const auto& n : names) all += (all.empty() ? "" : ", ") + n;
    return "unknown value \"" + s + "\" (one of: " + all + ")";
}

std::string readRecord(Object& out, std::type_index type, const JsonValue& v, LoadContext& ctx) {
    const TypeInfo* info = ctx.types->find(type);
    if (!info) return "record type is not registered";
    const json& j = v.json();
    if (!j.is_object()) return expected("an object", j);
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Push p(ctx, it.key());
        const FieldInfo* f = info->field(it.key());
        if (!f) ctx.fail("unknown field \"" + it.key() + "\" of " + info->name);
        std::string err = f->read(out, JsonValue(it.value()), ctx);
        if (!err.empty()) ctx.fail(err);
    }
    return {};
}

}  // namespace fields

// ---- entity trees -------------------------------------------------------------------------

namespace {

const char* const kNodeKeys[] = {"name",     "tag",        "layer",    "active",   "position", "rotation", "scale",
                                 "opacity",  "components", "children", "template", "set",      "keep"};

void applyFields(Object& obj, const TypeInfo& info, const json& comp, LoadContext& ctx, bool skipType) {
    for (auto it = comp.begin(); it != comp.end(); ++it) {
        if (skipType && it.key() == "type") continue;
        LoadContext::Push p(ctx, it.key());
        const FieldInfo* f = info.field(it.key());
        if (!f) ctx.fail("unknown field \"" + it.key() + "\" of " + info.name);
        std::string err = f->read(obj, JsonValue(it.value()), ctx);
        if (!err.empty()) ctx.fail(err);
    }
}

template <class T>
T getAs(const json& j, LoadContext& ctx, const char* key) {
    LoadContext::Push p(ctx, key);
    T out{};
    std::string err = fields::read(out, JsonValue(j), ctx);
    if (!err.empty()) ctx.fail(err);
    return out;
}

}  // namespace

/// A template stored as its JSON text's parsed tree; each copy is built afresh from it.
class JsonTemplate final : public EntityTemplate {
public:
    JsonTemplate(std::string name, std::string file, json data, AssetLibrary& lib)
        : name_(std::move(name)), file_(std::move(file)), data_(std::move(data)), lib_(&lib) {}

    const std::string& assetName() const override { return name_; }

    Entity& build(Scene& scene, Entity* parent) const override {
        try {
            return buildChecked(scene, parent);
        } catch (const LoadError& e) {
            // Only reachable if an asset went bad after validation; keep the frame loop alive.
            debugLog::line(e.what());
            return scene.beginEntity(name_, parent);
        }
    }

    Entity& buildChecked(Scene& scene, Entity* parent) const;

private:
    std::string name_;
    std::string file_;
    json data_;
    AssetLibrary* lib_;
};

Entity& buildNode(const json& node, Scene& scene, Entity* parent, LoadContext& ctx);

Entity& JsonTemplate::buildChecked(Scene& scene, Entity* parent) const {
    LoadContext ctx;
    ctx.file = file_;
    ctx.assets = lib_;
    ctx.types = &lib_->types();
    ctx.scene = &scene;
    Entity& root = buildNode(data_, scene, parent, ctx);
    ctx.root = &root;
    ctx.resolveAll();
    return root;
}

Entity& buildNode(const json& node, Scene& scene, Entity* parent, LoadContext& ctx) {
    if (!node.is_object()) ctx.fail(expected("an entity object", node));
    for (auto it = node.begin(); it != node.end(); ++it) {
        bool known = false;
        for (const char* k : kNodeKeys) known = known || it.key() == k;
        if (!known) {
            LoadContext::Push p(ctx, it.key());
            ctx.fail("unknown key \"" + it.key() + "\" of an entity");
        }
    }

    Entity* e = nullptr;
    if (auto t = node.find("template"); t != node.end()) {
        LoadContext::Push p(ctx, "template");
        if (!t->is_string()) ctx.fail(expected("a template name", *t));
        std::string err;
        const EntityTemplate* tmpl = ctx.assets->findTemplate(t->get<std::string>(), err);
        if (!tmpl) ctx.fail(err);
        auto* jt = dynamic_cast<const JsonTemplate*>(tmpl);
        e = jt ? &jt->buildChecked(scene, parent) : &tmpl->build(scene, parent);
    } else {
        e = &scene.beginEntity({}, parent);
    }

    if (auto it = node.find("name"); it != node.end()) e->setName(getAs<std::string>(*it, ctx, "name"));
    if (auto it = node.find("tag"); it != node.end()) e->setTag(getAs<std::string>(*it, ctx, "tag"));
    if (auto it = node.find("layer"); it != node.end()) e->setLayer(getAs<std::string>(*it, ctx, "layer"));
    if (auto it = node.find("active"); it != node.end()) e->setActive(getAs<bool>(*it, ctx, "active"));
    if (auto it = node.find("position"); it != node.end()) e->setLocalPosition(getAs<Vec3>(*it, ctx, "position"));
    if (auto it = node.find("rotation"); it != node.end()) e->setLocalRotation(getAs<float>(*it, ctx, "rotation"));
    if (auto it = node.find("scale"); it != node.end()) {
        if (it->is_number()) {
            float s = it->get<float>();
            e->setLocalScale({s, s, 1});
        } else {
            Vec3 s = getAs<Vec3>(*it, ctx, "scale");
            if (it->size() == 2) s.z = 1;
            e->setLocalScale(s);
        }
    }
    if (auto it = node.find("opacity"); it != node.end()) e->setOpacity(getAs<float>(*it, ctx, "opacity"));
    if (auto it = node.find("keep"); it != node.end() && getAs<bool>(*it, ctx, "keep")) e->keepAcrossReload();

    if (auto comps = node.find("components"); comps != node.end()) {
        LoadContext::Push p(ctx, "components");
        if (!comps->is_array()) ctx.fail(expected("an array of components", *comps));
        for (size_t i = 0; i < comps->size(); ++i) {
            LoadContext::Push pi(ctx, std::to_string(i));
            const json& c = (*comps)[i];
            if (!c.is_object()) ctx.fail(expected("a component object", c));
            auto typeIt = c.find("type");
            if (typeIt == c.end() || !typeIt->is_string()) ctx.fail("a component needs a \"type\" name");
            std::string typeName = typeIt->get<std::string>();
            const TypeInfo* info = ctx.types->find(typeName);
            if (!info) {
                LoadContext::Push pt(ctx, "type");
                ctx.fail("unknown component type \"" + typeName + "\"");
            }
            if (!info->isComponent || !info->create) {
                LoadContext::Push pt(ctx, "type");
                ctx.fail("\"" + typeName + "\" is not a component");
            }
            std::unique_ptr<Object> obj = info->create();
            auto* comp = static_cast<Component*>(obj.release());
            Component& added = e->addComponent(std::unique_ptr<Component>(comp), typeName);
            applyFields(added, *info, c, ctx, true);
        }
    }

    if (auto set = node.find("set"); set != node.end()) {
        // Field overrides on the components a template brought: {"TypeName": {field: value}}.
        LoadContext::Push p(ctx, "set");
        if (!set->is_object()) ctx.fail(expected("an object of overrides by component type", *set));
        for (auto it = set->begin(); it != set->end(); ++it) {
            LoadContext::Push pk(ctx, it.key());
            const TypeInfo* info = ctx.types->find(it.key());
            if (!info) ctx.fail("unknown component type \"" + it.key() + "\"");
            Component* target = nullptr;
            for (auto& c : e->components())
                if (std::type_index(typeid(*c)) == info->type) {
                    target = c.get();
                    break;
                }
            if (!target) ctx.fail("the entity has no " + it.key() + " to override");
            if (!it->is_object()) ctx.fail(expected("an object of fields", *it));
            applyFields(*target, *info, *it, ctx, false);
        }
    }

    if (auto kids = node.find("children"); kids != node.end()) {
        LoadContext::Push p(ctx, "children");
        if (!kids->is_array()) ctx.fail(expected("an array of entities", *kids));
        for (size_t i = 0; i < kids->size(); ++i) {
            LoadContext::Push pi(ctx, std::to_string(i));
            buildNode((*kids)[i], scene, e, ctx);
        }
    }
    return *e;
}

// ---- the library --------------------------------------------------------------------------

struct AssetLibrary::Impl {
    std::unordered_map<std::type_index, Provider> providers;
    std::unordered_map<std::string, std::unique_ptr<JsonTemplate>> templates;
    std::unordered_map<std::string, std::unique_ptr<DataAsset>> data;
    // Templates are checked by building one copy into a scene of their own that never runs.
    Services scratchServices;
    std::unique_ptr<Scene> scratch;
};

AssetLibrary::AssetLibrary(std::string rootDir, TypeRegistry& types)
    : impl_(std::make_unique<Impl>()), root_(std::move(rootDir)), types_(&types) {
    impl_->scratchServices.types = &types;
    impl_->scratchServices.assets = this;
    impl_->scratch = std::make_unique<Scene>(impl_->scratchServices);
}

AssetLibrary::~AssetLibrary() = default;

std::string AssetLibrary::pathOf(std::string_view relative) const { return root_ + "/" + std::string(relative); }

void AssetLibrary::addProvider(std::type_index type, Provider provider) { impl_->providers[type] = std::move(provider); }

std::string AssetLibrary::readText(std::string_view relative) const {
    std::string path = pathOf(relative);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LoadError(std::string(relative) + ": cannot open the file");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {
bool safeName(std::string_view name) {
    return !name.empty() && name.find("..") == std::string_view::npos && name.front() != '/' &&
           name.find('\\') == std::string_view::npos;
}

json parseFile(const std::string& label, const std::string& text) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        throw LoadError(label + ": /: not valid JSON (" + std::string(e.what()) + ")");
    }
}
}  // namespace

const void* AssetLibrary::resolve(std::type_index type, std::string_view name, std::string& error) {
    if (!safeName(name)) {
        error = "bad asset name \"" + std::string(name) + "\"";
        return nullptr;
    }
    if (auto it = impl_->providers.find(type); it != impl_->providers.end()) return it->second(name, error);

    const TypeInfo* info = types_->find(type);
    if (!info || !info->isDataAsset) {
        error = "no loader for assets of this kind (\"" + std::string(name) + "\")";
        return nullptr;
    }
    std::string key(name);
    if (auto it = impl_->data.find(key); it != impl_->data.end()) {
        if (std::type_index(typeid(*it->second)) != type) {
            error = "asset \"" + key + "\" is not a " + info->name;
            return nullptr;
        }
        return it->second.get();
    }
    std::string file = key + ".json";
    try {
        json j = parseFile(file, readText(file));
        LoadContext ctx;
        ctx.file = file;
        ctx.assets = this;
        ctx.types = types_;
        if (!j.is_object()) ctx.fail(expected("an object", j));
        auto t = j.find("type");
        if (t == j.end() || !t->is_string() || t->get<std::string>() != info->name) {
            LoadContext::Push p(ctx, "type");
            ctx.fail("expected \"type\": \"" + info->name + "\"");
        }
        std::unique_ptr<Object> obj = info->create();
        auto* asset = static_cast<DataAsset*>(obj.release());
        std::unique_ptr<DataAsset> owned(asset);
        owned->assetName_ = key;
        DataAsset* raw = owned.get();
        impl_->data[key] = std::move(owned);
        try {
            applyFields(*raw, *info, j, ctx, true);
            if (!ctx.deferred.empty()) ctx.failAt(ctx.deferred.front().where, "a data asset cannot refer to entities");
        } catch (...) {
            impl_->data.erase(key);
            throw;
        }
        return raw;
    } catch (const LoadError& e) {
        error = e.what();
        return nullptr;
    }
}

const EntityTemplate* AssetLibrary::findTemplate(std::string_view name, std::string& error) {
    std::string key(name);
    if (auto it = impl_->templates.find(key); it != impl_->templates.end()) return it->second.get();
    if (!safeName(name)) {
        error = "bad template name \"" + key + "\"";
        return nullptr;
    }
    std::string file = key + ".json";
    try {
        json j = parseFile(file, readText(file));
        auto t = std::make_unique<JsonTemplate>(key, file, std::move(j), *this);
        JsonTemplate* raw = t.get();
        impl_->templates[key] = std::move(t);
        try {
            // Build one copy to check every type, field and reference, then throw it away.
            Entity& probe = raw->buildChecked(*impl_->scratch, nullptr);
            impl_->scratch->discardUnfinished(probe);
        } catch (...) {
            impl_->templates.erase(key);
            throw;
        }
        return raw;
    } catch (const LoadError& e) {
        error = e.what();
        return nullptr;
    }
}

const EntityTemplate& AssetLibrary::requireTemplate(std::string_view name) {
    std::string err;
    const EntityTemplate* t = findTemplate(name, err);
    if (!t) throw LoadError(err);
    return *t;
}

const EntityTemplate& AssetLibrary::addTemplateText(std::string name, std::string_view text) {
    std::string label = name + ".json";
    json j = parseFile(label, std::string(text));
    auto t = std::make_unique<JsonTemplate>(name, label, std::move(j), *this);
    JsonTemplate* raw = t.get();
    impl_->templates[name] = std::move(t);
    try {
        Entity& probe = raw->buildChecked(*impl_->scratch, nullptr);
        impl_->scratch->discardUnfinished(probe);
    } catch (...) {
        impl_->templates.erase(name);
        throw;
    }
    return *raw;
}

void AssetLibrary::loadScene(Scene& scene, std::string_view name) {
    std::string file = std::string(name) + ".json";
    loadSceneText(scene, readText(file), file);
}

void AssetLibrary::loadSceneText(Scene& scene, std::string_view text, std::string_view fileLabel) {
    std::string label(fileLabel);
    json j = parseFile(label, std::string(text));
    LoadContext ctx;
    ctx.file = label;
    ctx.assets = this;
    ctx.types = types_;
    ctx.scene = &scene;
    std::vector<Entity*> roots;
    ctx.sceneRoots = &roots;
    if (!j.is_object()) ctx.fail(expected("an object with \"entities\"", j));
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "entities") {
            LoadContext::Push p(ctx, it.key());
            ctx.fail("unknown key \"" + it.key() + "\" of a scene");
        }
    auto ents = j.find("entities");
    if (ents == j.end() || !ents->is_array()) ctx.fail("a scene needs an \"entities\" array");
    try {
        LoadContext::Push p(ctx, "entities");
        for (size_t i = 0; i < ents->size(); ++i) {
            LoadContext::Push pi(ctx, std::to_string(i));
            roots.push_back(&buildNode((*ents)[i], scene, nullptr, ctx));
        }
        ctx.resolveAll();
    } catch (...) {
        scene.discardAllUnfinished();
        throw;
    }
    // Every awake of the scene runs before any start (starts come with the first frame).
    for (Entity* r : roots) scene.finishCreation(*r);
}

}  // namespace lh
