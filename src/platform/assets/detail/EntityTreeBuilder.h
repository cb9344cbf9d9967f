#pragma once
// Private to the platform's implementation files: entity trees from template and scene data.
#include <memory>

#include "platform/assets/detail/JsonValue.h"

namespace lh {

class Entity;
class LoadContext;
class Scene;

/// Builds the entity of one node under `parent` (a copy of its template when it names one),
/// then its components, its overrides of the template's fields and its children. References
/// to entities are left in `ctx` to resolve once the whole tree exists; lifecycle handlers
/// do not run yet.
Entity& buildEntityTree(const nlohmann::json& node, Scene& scene, Entity* parent, LoadContext& ctx);

/// A template's data read once: each node's settings, components and field values as they
/// come out of the readers, so a copy is made by writing them, not by reading the JSON again.
/// Values that refer to entities are still read for each copy (they resolve inside it).
struct EntityPrototype;

/// The prototype of a node that `buildEntityTree` has built without an error; null when the
/// data has something a prototype cannot hold. Components it reads into are made in `scratch`
/// and thrown away.
std::shared_ptr<const EntityPrototype> compileEntityTree(const nlohmann::json& node, Scene& scratch,
                                                         LoadContext& ctx);

/// The same tree `buildEntityTree` builds from the prototype's data, in the same order.
Entity& buildFromPrototype(const EntityPrototype& prototype, Scene& scene, Entity* parent, LoadContext& ctx);

}  // namespace lh
