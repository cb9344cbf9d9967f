#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace lh {

class Scene;

/// A scene object: transform, hierarchy, active flag, name, tag, layer and components.
/// Positions are world units (x right, y up, z depth); rotation is about z in degrees.
class Entity {
public:
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    ~Entity();

    Scene& scene() const { return *scene_; }
    EntityRef ref() const { return EntityRef(this); }

    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    const std::string& layer() const { return layer_; }
    void setLayer(std::string layer);
    bool compareTag(std::string_view t) const { return tag_ == t; }

    // --- transform ---
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotation() const;
    void setRotation(float worldDegrees);
    /// The product of the scales up the hierarchy.
    Vec3 lossyScale() const;
    /// Maps a point from this entity's local space to the world, and back.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    /// Counts every write to this entity's transform or an ancestor's, so systems that mirror
    /// the transform (physics bodies) can tell a teleport from their own writes cheaply.
    uint64_t transformVersion() const;
    /// This entity's own share of `transformVersion()`, without its ancestors'.
    uint64_t ownTransformVersion() const { return transformVersion_; }

    // --- hierarchy ---
    Entity* parent() const { return parent_; }
    /// Re-parents, keeping the world position and rotation. nullptr makes it a root.
    void setParent(Entity* parent, bool keepWorld = true);
    const std::vector<Entity*>& children() const { return children_; }
    /// The direct child with this name that is active in the hierarchy, or nullptr.
    Entity* child(std::string_view name) const;
    /// The direct child with this name whether active or not (for wiring data and tests).
    Entity* childAny(std::string_view name) const;
    bool isDescendantOf(const Entity* other) const;

    // --- activity ---
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    /// Opacity of this entity; everything under it is drawn at the product of the opacities
    /// along its ancestors.
    float opacity() const { return opacity_; }
    void setOpacity(float o) { opacity_ = o; }
    float effectiveOpacity() const;

    bool isDestroyed() const { return destroyed_; }
    bool isLive() const { return live_; }
    bool survivesReload() const { return survivesReload_; }
    /// Keeps this root entity (and its subtree) across scene reloads.
    void keepAcrossReload();

    // --- components ---
    template <class T, class... Args>
    T& add(Args&&... args);
    template <class T>
    T* get() const;
    template <class T>
    T* getInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getAllInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// Adds a component created elsewhere (the data loader); `typeName` is its registered name.
    Component& addComponent(std::unique_ptr<Component> c, std::string typeName);
    /// Counts components added to any entity: who listens to an entity's events is the same
    /// as when it was last gathered while this has not changed (components are never removed
    /// one by one).
    static uint64_t componentsAdded() { return componentsAdded_; }
    /// Counts layer changes of any entity: while it stands still, every layer is as it was.
    static uint64_t layersChanged() { return layersChanged_; }

    /// Stops the timed routines of every behaviour on this entity.
    void stopAllRoutines();

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }
    uint64_t creationOrder() const { return creationOrder_; }

private:
    friend class Scene;
    friend class EntityRef;
    explicit Entity(Scene& scene);
    void markDirty();
    void setActiveInHierarchy(bool active, std::vector<Entity*>& changed);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::string layer_ = "Default";
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    float opacity_ = 1;
    Entity* parent_ = nullptr;
    std::vector<Entity*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool survivesReload_ = false;
    bool live_ = false;  // creation finished: lifecycle handlers run from now on
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    uint64_t creationOrder_ = 0;
    uint64_t transformVersion_ = 0;
    size_t ownIndex_ = 0;  // place in the scene's list of owned entities
    // What `get` and `getAllInChildren` found on this entity for each type asked about, so the
    // type system is asked once per entity and type, not every frame. Components are only ever
    // added, never removed one by one: an added one clears it.
    template <class T>
    static inline constexpr char kTypeKey = 0;
    struct TypedLookup {
        const void* key;
        void* first;
        std::vector<void*> all;
        bool allKnown;
    };
    mutable std::vector<TypedLookup> typed_;
    template <class T>
    void appendOwn(std::vector<T*>& out) const;

    static inline uint64_t componentsAdded_ = 0;
    static inline uint64_t layersChanged_ = 0;
};

// ---------------------------------------------------------------------------------------

template <class T, class... Args>
T& Entity::add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    addComponent(std::move(c), std::string());
    return ref;
}

template <class T>
T* Entity::get() const {
    const void* key = &kTypeKey<T>;
    for (const TypedLookup& l : typed_)
        if (l.key == key) return static_cast<T*>(l.first);
    T* found = nullptr;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) {
            found = t;
            break;
        }
    typed_.push_back({key, const_cast<void*>(static_cast<const void*>(found)), {}, false});
    return found;
}

template <class T>
T* Entity::getInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = get<T>()) return t;
    for (Entity* c : children_)
        if (auto* t = c->getInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Entity::getAllInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    appendOwn(out);
    for (Entity* ch : children_) {
        auto sub = ch->getAllInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T>
void Entity::appendOwn(std::vector<T*>& out) const {
    const void* key = &kTypeKey<T>;
    TypedLookup* found = nullptr;
    for (TypedLookup& l : typed_)
        if (l.key == key) {
            found = &l;
            break;
        }
    if (!found) {
        T* first = nullptr;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) {
                first = t;
                break;
            }
        found = &typed_.emplace_back(TypedLookup{key, const_cast<void*>(static_cast<const void*>(first)), {}, false});
    }
    if (!found->allKnown) {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) found->all.push_back(const_cast<void*>(static_cast<const void*>(t)));
        found->allKnown = true;
    }
    for (void* p : found->all)
        out.push_back(static_cast<T*>(p));
}

template <class T>
Ref<T>::Ref(T* c) : entity_(c ? &c->entity() : nullptr), ptr_(c) {}

}  // namespace lh
