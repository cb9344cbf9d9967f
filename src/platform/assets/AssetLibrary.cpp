/*
 * Turns asset names into loaded objects: JSON data assets and entity templates are parsed on first
 * request and then kept by name, while scenes are built afresh on each load. Requests for other
 * types go to a registered provider, which is asked before the JSON route is tried. Data assets
 * and templates are cached before they are filled or checked, so files that refer to each other
 * find the entry instead of loading it again, and a failure removes it. One nesting counter spans
 * both kinds to bound recursion, and a chain of names catches templates that would contain
 * themselves. Lookups report a LoadError through their error string; the require, text and scene
 * functions throw it.
 */
#include "platform/assets/AssetLibrary.h"

#include <algorithm>

#include "platform/assets/TypeRegistry.h"
#include "platform/assets/detail/DataText.h"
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
    // Keyed by name alone, not by type, so a name holds one asset and resolve() compares the type
    // on each hit.
    std::unordered_map<std::string, std::unique_ptr<DataAsset>> data;
    // Templates are checked by building one copy into a scene of their own that never runs.
    Services scratchServices;
    // Declared after scratchServices, so it is destroyed before the services it was constructed
    // with.
    std::unique_ptr<Scene> scratch;
    // The templates whose copies are being built, each inside the one before; a reference to a
    // template (not a copy) starts a chain of its own.
    std::vector<std::string> chain;
    // Templates and data assets being loaded inside each other, references included.
    int nesting = 0;
    // Tells "no names given yet" (anything is accepted) from "given, but empty" (everything is
    // refused).
    bool layersSet = false;
    std::vector<std::string> layers, sortingLayers;
};

namespace {

// Far deeper than the game's data goes (a scene, its stages, their chunks and the objects in
// them), shallow enough that a chain of files naming each other cannot exhaust the stack.
constexpr int kMaxNesting = 32;

// Throws before counting, so a refused entry needs no matching decrement. With the limit at 32,
// the 32nd level is entered at a count of 31 and the 33rd is refused.
void enterNesting(int& nesting, const std::string& file) {
    if (nesting >= kMaxNesting)
        throw LoadError(file, "/", "assets refer to each other more than " + std::to_string(kMaxNesting) + " deep");
    ++nesting;
}

/// One more asset being loaded inside the others while this lives.
class Nested {
public:
    // If enterNesting throws, the object was never constructed and its destructor does not run,
    // which keeps the count balanced.
    Nested(int& nesting, const std::string& file) : nesting_(nesting) { enterNesting(nesting_, file); }
    ~Nested() { --nesting_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

private:
    int& nesting_;
};

}  // namespace

// An empty place, the JSON pointer of the whole document, is printed as "/": file "a.json" with
// place "" and text "bad" gives "a.json: /: bad".
LoadError::LoadError(std::string_view file, std::string_view place, std::string_view what)
    : std::runtime_error(std::string(file) + ": " + std::string(place.empty() ? "/" : place) + ": " +
                         std::string(what)) {}

AssetLibrary::AssetLibrary(std::string rootDir, TypeRegistry& types)
    : impl_(std::make_unique<Impl>()), root_(std::move(rootDir)), types_(&types) {
    // The services are filled in before the scene is created from them.
    impl_->scratchServices.types = &types;
    impl_->scratchServices.assets = this;
    impl_->scratch = std::make_unique<Scene>(impl_->scratchServices);
}

// Defined here because destroying the unique_ptr needs the complete Impl.
AssetLibrary::~AssetLibrary() = default;

std::string AssetLibrary::pathOf(std::string_view relative) const { return root_ + "/" + std::string(relative); }

void AssetLibrary::addProvider(std::type_index type, Provider provider) { impl_->providers[type] = std::move(provider); }

std::string AssetLibrary::readText(std::string_view relative) const {
    std::string text;
    FileRead r = readWholeFile(pathOf(relative), text);
    if (r != FileRead::ok) throw LoadError(std::string(relative) + ": " + fileReadProblem(r));
    return text;
}

void AssetLibrary::setLayerNames(std::vector<std::string> layers, std::vector<std::string> sortingLayers) {
    impl_->layersSet = true;
    impl_->layers = std::move(layers);
    impl_->sortingLayers = std::move(sortingLayers);
}

std::string AssetLibrary::layerProblem(std::string_view name, bool sorting) const {
    const std::vector<std::string>& known = sorting ? impl_->sortingLayers : impl_->layers;
    if (!impl_->layersSet || std::find(known.begin(), known.end(), name) != known.end()) return {};
    std::string all;
    for (const std::string& n : known)
        all += (all.empty() ? "" : ", ") + n;
    return std::string("unknown ") + (sorting ? "sorting layer" : "layer") + " \"" + std::string(name) +
           "\" (project.json defines: " + all + ")";
}

namespace {
// Keeps names relative to the root directory and written with forward slashes. The ".." test
// matches anywhere, so "a..b" is refused too.
bool safeName(std::string_view name) {
    return !name.empty() && name.find("..") == std::string_view::npos && name.front() != '/' &&
           name.find('\\') == std::string_view::npos;
}

json parseFile(const std::string& label, const std::string& text) { return parseDataText(text, label); }

}  // namespace

const void* AssetLibrary::resolve(std::type_index type, std::string_view name, std::string& error) {
    if (!safeName(name)) {
        error = "bad asset name \"" + std::string(name) + "\"";
        return nullptr;
    }
    // A provider's answer is returned as it is, and nothing is stored here; keeping the asset
    // alive is up to the provider.
    if (auto it = impl_->providers.find(type); it != impl_->providers.end()) return it->second(name, error);

    const TypeInfo* info = types_->find(type);
    if (!info || !info->isDataAsset) {
        error = "no loader for assets of this kind (\"" + std::string(name) + "\")";
        return nullptr;
    }
    std::string key(name);
    if (auto it = impl_->data.find(key); it != impl_->data.end()) {
        const auto& asset = *it->second;
        // The exact dynamic type must match: an asset of a derived type does not satisfy a request
        // for its base.
        if (std::type_index(typeid(asset)) != type) {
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
        // The cast relies on the isDataAsset check above. Ownership passes straight from one
        // unique_ptr to the other.
        auto* asset = static_cast<DataAsset*>(obj.release());
        std::unique_ptr<DataAsset> owned(asset);
        owned->assetName_ = key;
        DataAsset* raw = owned.get();
        // Stored before its fields are read, so an asset that leads back to this one gets this
        // pointer rather than starting an endless load. Such a reference may see fields not yet
        // filled in.
        impl_->data[key] = std::move(owned);
        try {
            Nested nested(impl_->nesting, file);
            applyFields(*raw, *info, j, ctx, true);
            if (!ctx.deferred.empty()) ctx.failAt(ctx.deferred.front().where, "a data asset cannot refer to entities");
        } catch (...) {
            // Without this, the next request would find the half-filled asset and treat it as
            // loaded.
            impl_->data.erase(key);
            throw;
        }
        return raw;
    } catch (const LoadError& e) {
        error = e.what();
        return nullptr;
    }
}

// Sets the current chain aside during the load, so a template may refer to one that is still being
// built: only containment counts as a cycle. The nesting count is not reset, so long runs of
// references still hit the limit.
const EntityTemplate* AssetLibrary::findTemplate(std::string_view name, std::string& error) {
    std::vector<std::string> outer;
    outer.swap(impl_->chain);
    const EntityTemplate* t = loadTemplate(name, error);
    impl_->chain.swap(outer);
    return t;
}

// With "a", "b", "c" being built, including "b" again reports "template cycle b → c → b"; the
// names before the repeat are left out.
const EntityTemplate* AssetLibrary::findIncludedTemplate(std::string_view name, std::string& error) {
    const auto& chain = impl_->chain;
    if (auto first = std::find(chain.begin(), chain.end(), name); first != chain.end()) {
        error = "template cycle";
        for (auto it = first; it != chain.end(); ++it)
            error += (it == first ? " " : " → ") + *it;
        error += " → " + std::string(name);
        return nullptr;
    }
    return loadTemplate(name, error);
}

Scene& AssetLibrary::probeScene() {
    return *impl_->scratch;
}

// Pairs with endTemplateBuild(). The count goes first because it can throw, and then the chain is
// left untouched.
void AssetLibrary::beginTemplateBuild(const std::string& name, const std::string& file) {
    enterNesting(impl_->nesting, file);
    impl_->chain.push_back(name);
}

void AssetLibrary::endTemplateBuild() {
    --impl_->nesting;
    impl_->chain.pop_back();
}

const EntityTemplate* AssetLibrary::loadTemplate(std::string_view name, std::string& error) {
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
        // Registered before the probe build, so a reference to this template from within its own
        // contents finds it in the cache.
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

// Unlike loadTemplate(), this replaces an entry of the same name, destroying the earlier template,
// so references to that one must no longer be in use. Errors are thrown, and the name is then left
// unregistered.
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

// Builds all roots first, then resolves references, then finishes creation, so an entity can refer
// to one that appears later in the file and no creation handler runs for a scene whose data fails
// to load.
void AssetLibrary::loadSceneText(Scene& scene, std::string_view text, std::string_view fileLabel) {
    std::string label(fileLabel);
    json j = parseFile(label, std::string(text));
    LoadContext ctx;
    ctx.file = label;
    ctx.assets = this;
    ctx.types = types_;
    ctx.scene = &scene;
    std::vector<Entity*> roots;
    // Points at the same vector the loop below fills, so it must outlive the context's use.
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
        // Discards every unfinished entity in the scene, not just those listed in roots, since the
        // tree that failed was never added there.
        scene.discardAllUnfinished();
        throw;
    }
    // Every awake of the scene runs before any start (starts come with the first frame).
    for (Entity* r : roots) scene.finishCreation(*r);
}

}  // namespace lh
