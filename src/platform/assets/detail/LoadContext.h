#pragma once
// Private to the platform's implementation files: the loader's state while it builds an
// entity tree or reads a data asset.
#include <functional>
#include <string>
#include <vector>

namespace lh {

class AssetLibrary;
class Entity;
class Scene;
class TypeRegistry;

/// Where in which file the loader is, and the references to entities still to resolve: a
/// path can name an entity built later in the same file, so they wait for the whole tree.
class LoadContext {
public:
    std::string file;
    std::vector<std::string> pointer;
    AssetLibrary* assets = nullptr;
    TypeRegistry* types = nullptr;
    Scene* scene = nullptr;
    Entity* root = nullptr;                      // template: paths are relative to this entity
    std::vector<Entity*>* sceneRoots = nullptr;  // scene file: paths start at one of these

    struct Deferred {
        std::string where;
        std::string path;
        std::function<std::string(Entity*)> assign;
    };
    std::vector<Deferred> deferred;

    /// The JSON pointer of the value being read ("/" at the top).
    std::string here() const;
    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void failAt(const std::string& where, const std::string& what) const;

    /// One step down into the value while it lives.
    struct Push {
        LoadContext& c;
        Push(LoadContext& ctx, std::string seg) : c(ctx) { c.pointer.push_back(std::move(seg)); }
        ~Push() { c.pointer.pop_back(); }
    };

    Entity* resolvePath(const std::string& path) const;
    /// Assigns every deferred reference; the first that names no entity, or the wrong one, fails.
    void resolveAll();

private:
    static Entity* walk(Entity* from, const std::string& rest);
};

}  // namespace lh
