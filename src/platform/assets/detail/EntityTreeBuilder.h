#pragma once
// Private to the platform's implementation files: entity trees from template and scene data.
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

}  // namespace lh
