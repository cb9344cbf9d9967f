#include "platform/assets/AssetLibrary.h"

#include <fstream>
#include <sstream>

#include "platform/assets/TypeRegistry.h"
#include "platform/assets/detail/EntityTreeBuilder.h"
#include "platform/assets/detail/JsonFields.h"
#include "platform/assets/detail/JsonTemplate.h"
#include "platform/assets/detail/LoadContext.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace lh {

using nlohmann::json;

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
            roots.push_back(&buildEntityTree((*ents)[i], scene, nullptr, ctx));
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
