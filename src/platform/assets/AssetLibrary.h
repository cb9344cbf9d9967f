#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/assets/DataAsset.h"

namespace lh {

class EntityTemplate;
class JsonTemplate;
class Scene;
class TypeRegistry;

/// A data file that breaks the data's rules. The message is the one line a developer needs:
/// "<file>: <JSON pointer>: <what is wrong>".
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    /// The line "<file>: <place>: <what>"; the place is a JSON pointer ("/" for the whole file)
    /// or, in a file that is not JSON, a line and column.
    LoadError(std::string_view file, std::string_view place, std::string_view what);
};

/// Every asset the game refers to by name, loaded on first use and kept.
///
/// Names are paths under the asset directory without extension, with the folder saying the
/// kind: "templates/anchor" (assets/templates/anchor.json), "data/stages/stage0"
/// (assets/data/stages/stage0.json), "art/frog/idle" (a picture), "sounds/Jump" (a clip).
/// Other modules add providers for their asset types (pictures, clips).
class AssetLibrary {
public:
    AssetLibrary(std::string rootDir, TypeRegistry& types);
    ~AssetLibrary();
    AssetLibrary(const AssetLibrary&) = delete;
    AssetLibrary& operator=(const AssetLibrary&) = delete;

    const std::string& rootDir() const { return root_; }
    std::string pathOf(std::string_view relative) const;
    TypeRegistry& types() { return *types_; }

    /// Resolves `name` to an asset of `type`, or nullptr with `error` set (no exception).
    using Provider = std::function<const void*(std::string_view name, std::string& error)>;
    void addProvider(std::type_index type, Provider provider);
    const void* resolve(std::type_index type, std::string_view name, std::string& error);

    template <class T>
    const T* get(std::string_view name) {
        std::string err;
        return static_cast<const T*>(resolve(typeid(T), name, err));
    }
    /// Like get, but a missing or bad asset throws LoadError.
    template <class T>
    const T& require(std::string_view name) {
        std::string err;
        const void* p = resolve(typeid(T), name, err);
        if (!p) throw LoadError(err);
        return *static_cast<const T*>(p);
    }

    /// The template of that name, validated (built once and checked) on first use.
    const EntityTemplate* findTemplate(std::string_view name, std::string& error);
    const EntityTemplate& requireTemplate(std::string_view name);

    /// Builds the entities of a scene file ("scenes/play") into the scene and runs their
    /// creation handlers. Throws LoadError on bad data.
    void loadScene(Scene& scene, std::string_view name);
    /// Same from a JSON text (tests); `fileLabel` names it in errors.
    void loadSceneText(Scene& scene, std::string_view json, std::string_view fileLabel);
    /// A template from a JSON text (tests), registered under `name`.
    const EntityTemplate& addTemplateText(std::string name, std::string_view json);

    /// Reads a whole asset file as text; throws LoadError naming the file if missing.
    std::string readText(std::string_view relative) const;

    /// The layer and sorting layer names the project defines (assets/project.json). Once set,
    /// data that names any other is refused; until then (a test without a project) any name goes.
    void setLayerNames(std::vector<std::string> layers, std::vector<std::string> sortingLayers);
    /// Empty when `name` is a defined layer (`sorting`: a sorting layer), else what is wrong.
    std::string layerProblem(std::string_view name, bool sorting) const;

    /// Like findTemplate, for a copy of the template built inside another that is being built:
    /// an error names the chain when the template would contain itself.
    const EntityTemplate* findIncludedTemplate(std::string_view name, std::string& error);

private:
    friend class JsonTemplate;
    const EntityTemplate* loadTemplate(std::string_view name, std::string& error);
    // Around each build of a template's copy: the chain that findIncludedTemplate checks.
    /// The scene templates are checked in: their probe copies are built there and thrown away.
    Scene& probeScene();
    void beginTemplateBuild(const std::string& name, const std::string& file);
    void endTemplateBuild();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string root_;
    TypeRegistry* types_;
};

}  // namespace lh
