#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Services.h"

namespace lh {

class Scene;

/// A stored entity tree that can be copied into a scene. The data loader implements it.
class EntityTemplate {
public:
    virtual ~EntityTemplate() = default;
    virtual const std::string& assetName() const = 0;
    /// Builds the tree (no lifecycle handlers yet) under `parent` and returns its root.
    virtual Entity& build(Scene& scene, Entity* parent) const = 0;
};

/// The entities of the running game, their lifecycle and the lookups behaviours use.
class Scene {
public:
    explicit Scene(Services& services);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Services& services() { return *services_; }

    // --- creating ---
    /// A new empty entity, active, at the origin, running at once: a component added to it
    /// gets awake and onEnable straight away.
    Entity& createEntity(std::string name = {}, Entity* parent = nullptr);
    /// An entity under construction (the data loader's path): nothing runs until
    /// `finishCreation` is called on the root of the tree being built.
    Entity& beginEntity(std::string name = {}, Entity* parent = nullptr);
    /// Runs awake of every behaviour in the tree, then onEnable of the active ones.
    void finishCreation(Entity& root);
    /// Copies a template into the scene at a world position and rotation.
    Entity& instantiate(const EntityTemplate& t, Vec3 position, float rotation = 0, Entity* parent = nullptr);
    /// Copies a template keeping the position stored in it (relative to `parent` if given).
    Entity& instantiate(const EntityTemplate& t, Entity* parent = nullptr);

    /// Frees a tree that was begun but never finished, without running any handler
    /// (data that failed to load, template checks).
    void discardUnfinished(Entity& root);
    /// Frees every root tree that is still unfinished.
    void discardAllUnfinished();

    // --- destroying ---
    /// The entity and everything under it go away at the end of this frame (or of the frame in
    /// which `delay` seconds have passed). Until then it is still found by lookups.
    void destroy(Entity* e, float delay = 0);
    void destroy(EntityRef e, float delay = 0) { destroy(e.get(), delay); }

    // --- lookups (active entities only) ---
    template <class T>
    T* find() const;
    template <class T>
    std::vector<T*> findAll() const;
    Entity* findWithTag(std::string_view tag) const;
    const std::vector<Entity*>& findAllWithTag(std::string_view tag) const;
    Entity* findByName(std::string_view name) const;
    /// Follows a path of names from the roots, "Screens/GameOver/Panel"; inactive entities too.
    Entity* findPath(std::string_view path) const;
    const std::vector<Entity*>& roots() const { return roots_; }

    size_t entityCount() const { return entityCount_; }
    size_t activeEntityCount() const { return activeEntityCount_; }

    // --- frame stages, called by the engine in frame order ---
    void runStarts();
    void runFixedUpdate();
    void runUpdate();
    void runLateUpdate();
    /// Removes destroyed entities and carries out a requested reload.
    void endFrame();

    // --- reload ---
    /// The function that fills the scene with its content; `reload` calls it again.
    void setBuilder(std::function<void(Scene&)> builder) { builder_ = std::move(builder); }
    /// At the end of this frame: every entity except those kept across reloads is removed
    /// and the builder runs again.
    void requestReload() { reloadRequested_ = true; }
    /// Reloads now (tests and start-up). Not from inside a handler.
    void reloadNow();
    /// Runs the builder the first time.
    void load();

    /// Behaviours currently active and enabled, in activation order (read-only view).
    const std::vector<Behaviour*>& activeBehaviours() const { return active_; }

    // Internal, called by Entity.
    void onEntityActivated(Entity& e);
    void onEntityDeactivated(Entity& e);
    void onTagChanged(Entity& e, const std::string& oldTag);
    void onNameChanged(Entity& e, const std::string& oldName);
    void onComponentAdded(Entity& e, Component& c);
    void onRootsChanged(Entity& e, Entity* oldParent);
    void onBehaviourEnabledChanged(Behaviour& b);

private:
    friend class Entity;
    void removeNow(Entity& e);
    void freeEntities(const std::vector<Entity*>& tree);
    void enableComponents(Entity& e);
    void disableComponents(Entity& e);
    void addActiveBehaviour(Behaviour& b);
    void removeActiveBehaviour(Behaviour& b);
    template <class F>
    void forEachActive(uint8_t stage, F&& f);
    static void eraseOne(std::vector<Entity*>& v, Entity* e);

    Services* services_;
    std::vector<Entity*> roots_;
    std::vector<std::unique_ptr<Entity>> owned_;  // every live entity; index = ownership only
    std::vector<Behaviour*> active_;
    std::vector<Behaviour*> stageSnapshot_;  // the behaviours of the stage under way
    bool inStage_ = false;
    std::vector<Behaviour*> pendingStart_;
    // Active components by class: one list per class, at the class's slot. A class gets its
    // slot the first time it is looked for or activated, so a lookup is an index, not a hash
    // of the class's name.
    static size_t slotOf(const std::type_info& type);
    template <class T>
    static size_t slotOf() {
        static const size_t slot = slotOf(typeid(T));
        return slot;
    }
    std::vector<Component*>& byType(Component& c);
    std::vector<Component*>* byInterface(Component& c);
    void index(Component& c);
    void unindex(Component& c);
    std::vector<std::vector<Component*>> byType_;
    std::unordered_map<std::string, std::vector<Entity*>> byTag_;
    std::unordered_map<std::string, std::vector<Entity*>> byName_;
    struct PendingDestroy {
        EntityRef entity;
        double due;
    };
    std::vector<PendingDestroy> delayed_;
    std::vector<Entity*> destroyQueue_;
    std::function<void(Scene&)> builder_;
    bool reloadRequested_ = false;
    size_t entityCount_ = 0;
    size_t activeEntityCount_ = 0;
    uint64_t nextCreationOrder_ = 1;
};

// ---------------------------------------------------------------------------------------

template <class T>
T* Scene::find() const {
    const size_t slot = slotOf<T>();
    if (slot >= byType_.size() || byType_[slot].empty()) return nullptr;
    return static_cast<T*>(byType_[slot].front());
}

template <class T>
std::vector<T*> Scene::findAll() const {
    std::vector<T*> out;
    const size_t slot = slotOf<T>();
    if (slot >= byType_.size()) return out;
    const std::vector<Component*>& all = byType_[slot];
    out.reserve(all.size());
    for (Component* c : all) out.push_back(static_cast<T*>(c));
    return out;
}

}  // namespace lh
