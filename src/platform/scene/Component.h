#pragma once
#include <string>
#include <typeinfo>

#include "platform/scene/Object.h"

namespace lh {

class Behaviour;
class Entity;
class Scene;
struct Services;

/// Anything an entity carries: behaviours and the platform's components (bodies,
/// colliders, sprites, labels ...). Components live and die with their entity.
class Component : public Object {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Entity& entity() const { return *entity_; }
    Scene& scene() const;
    Services& services() const;

    /// The registered type name ("PlayerScript", "Body" ...), empty for unregistered types.
    const std::string& typeName() const { return typeName_; }
    /// This component as a behaviour, or nullptr: the engine hands events to behaviours
    /// without asking the type system of every component each time.
    Behaviour* asBehaviour() const { return behaviour_; }

    // Lifecycle, called by the scene. Platform components use these to create and switch
    // their library objects; behaviours override them as the game's handlers.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    /// A class this component is also found as by `Scene::find` and `findAll`: an interface,
    /// itself a component class, that this one implements. A lower floor of the game declares
    /// what it must reach on a floor above it this way, without naming the class up there.
    virtual const std::type_info* alsoFoundAs() const { return nullptr; }
    /// The sorting layer a drawn component names, for the loader to check; nullptr if none.
    virtual const std::string* sortingLayerName() const { return nullptr; }

protected:
    Behaviour* behaviour_ = nullptr;

private:
    friend class Entity;
    friend class Scene;
    Entity* entity_ = nullptr;
    std::string typeName_;
    int typeSlot_ = -1;  // the scene's index of this component's class, once it has been looked up
    int interfaceSlot_ = -2;  // the same for `alsoFoundAs()`: -2 not looked up yet, -1 none
};

}  // namespace lh
