/*
 * Turns one JSON node into an entity under `parent` and recurses into its children. The keys are
 * checked first, then the entity is made, empty or as a template's copy, and its plain properties,
 * new components, overrides and children follow in that order, so a node's own values win over its
 * template's. The context carries the path of the value being read, pushed and popped with each
 * scope, and a fault throws with that path and ends the build.
 */
#include "platform/assets/detail/EntityTreeBuilder.h"

#include <typeindex>

#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/assets/detail/ComponentLimits.h"
#include "platform/assets/detail/JsonFields.h"
#include "platform/assets/detail/JsonTemplate.h"
#include "platform/assets/detail/LoadContext.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"

namespace lh {

using nlohmann::json;

namespace {

// A key that buildEntityTree looks up must stand here too, or the node is refused before the
// lookup runs.
const char* const kNodeKeys[] = {"name",    "tag",        "layer",    "active",   "position", "rotation", "scale",
                                 "opacity", "components", "children", "template", "set",      "keep"};

// Far deeper than any real tree (the deepest has five levels), shallow enough that building one
// never runs out of stack.
constexpr int kMaxEntityDepth = 64;

// Counts `e` and its ancestors: null gives 0, a root 1, a child of a root 2.
int depthOf(const Entity* e) {
    int depth = 0;
    for (; e; e = e->parent())
        ++depth;
    return depth;
}

/// Refuses a component whose fields read well but cannot work; the place is its field.
void checkComponent(const Component& c, LoadContext& ctx) {
    if (auto problem = componentProblem(c, *ctx.assets)) {
        // The caller has already pushed the component's own place, so the field goes below it, as
        // in /components/0/<field>.
        LoadContext::Push p(ctx, problem->field);
        ctx.fail(problem->what);
    }
}

// Reads `j` as a T through the same readers that serve component fields. They fill an existing
// value and return an error text, empty on success, which is thrown here with `key` still on the
// path.
template <class T>
T getAs(const json& j, LoadContext& ctx, const char* key) {
    LoadContext::Push p(ctx, key);
    T out{};
    std::string err = fields::read(out, JsonValue(j), ctx);
    if (!err.empty()) ctx.fail(err);
    return out;
}

}  // namespace

Entity& buildEntityTree(const json& node, Scene& scene, Entity* parent, LoadContext& ctx) {
    if (!node.is_object()) ctx.fail(expected("an entity object", node));
    // With 64 levels above it this entity would be the 65th. The count follows the parents in the
    // scene and not the recursion, so it carries on into a template built under a deep parent,
    // although that build starts with a fresh context.
    if (depthOf(parent) >= kMaxEntityDepth)
        ctx.fail("entities nested deeper than " + std::to_string(kMaxEntityDepth) + " levels");
    // Runs before this node's entity exists. Without it a misspelt key would be ignored in
    // silence, since the code below only looks up the keys it knows.
    for (auto it = node.begin(); it != node.end(); ++it) {
        bool known = false;
        for (const char* k : kNodeKeys)
            known = known || it.key() == k;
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
        const EntityTemplate* tmpl = ctx.assets->findIncludedTemplate(t->get<std::string>(), err);
        if (!tmpl) ctx.fail(err);
        // A template from a data file goes through buildChecked so that its faults reach this
        // load; its plain `build` would log them and hand back a bare entity. Any other kind of
        // template has only `build`.
        auto* jt = dynamic_cast<const JsonTemplate*>(tmpl);
        e = jt ? &jt->buildChecked(scene, parent) : &tmpl->build(scene, parent);
    } else {
        e = &scene.beginEntity({}, parent);
    }

    // Only keys that are present are applied from here on, so what the template set stays unless
    // this node names it.
    if (auto it = node.find("name"); it != node.end()) e->setName(getAs<std::string>(*it, ctx, "name"));
    if (auto it = node.find("tag"); it != node.end()) e->setTag(getAs<std::string>(*it, ctx, "tag"));
    if (auto it = node.find("layer"); it != node.end()) {
        std::string layer = getAs<std::string>(*it, ctx, "layer");
        if (std::string what = ctx.assets->layerProblem(layer, false); !what.empty()) {
            // getAs dropped its "layer" segment when it returned, so the path needs it again for
            // this error.
            LoadContext::Push p(ctx, "layer");
            ctx.fail(what);
        }
        e->setLayer(layer);
    }
    if (auto it = node.find("active"); it != node.end()) e->setActive(getAs<bool>(*it, ctx, "active"));
    if (auto it = node.find("position"); it != node.end()) e->setLocalPosition(getAs<Vec3>(*it, ctx, "position"));
    if (auto it = node.find("rotation"); it != node.end()) e->setLocalRotation(getAs<float>(*it, ctx, "rotation"));
    if (auto it = node.find("scale"); it != node.end()) {
        Vec3 s;
        // One number scales x and y and leaves z alone: 2 gives {2, 2, 1}.
        if (it->is_number()) {
            float f = getAs<float>(*it, ctx, "scale");
            s = {f, f, 1};
        } else {
            s = getAs<Vec3>(*it, ctx, "scale");
            // Two numbers leave the depth unscaled: [2, 3] gives {2, 3, 1}. This must come before
            // the zero test, which looks at z as well.
            if (it->size() == 2) s.z = 1;
        }
        // A zero scale flattens the entity's colliders and pictures to nothing.
        if (s.x == 0 || s.y == 0 || s.z == 0) {
            LoadContext::Push p(ctx, "scale");
            ctx.fail("a scale must not be zero");
        }
        e->setLocalScale(s);
    }
    if (auto it = node.find("opacity"); it != node.end()) e->setOpacity(getAs<float>(*it, ctx, "opacity"));
    // `keep` can only switch on: false makes no call, so it does not undo a keep that the template
    // brought.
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
            // The registry also knows types that are not components. Both tests must pass before
            // the next lines, which call `create` and cast its result without a further check.
            if (!info->isComponent || !info->create) {
                LoadContext::Push pt(ctx, "type");
                ctx.fail("\"" + typeName + "\" is not a component");
            }
            std::unique_ptr<Object> obj = info->create();
            // Ownership leaves the Object pointer and is wrapped again as a Component at once,
            // because a unique_ptr does not convert to a derived type by itself.
            auto* comp = static_cast<Component*>(obj.release());
            Component& added = e->addComponent(std::unique_ptr<Component>(comp), typeName);
            applyFields(added, *info, c, ctx, true);
            checkComponent(added, ctx);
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
            // The exact dynamic type must match, so naming a base type does not reach a derived
            // component. The first match wins: of two components of one type only the earlier is
            // changed. As "components" was handled before, this can also find one that this node
            // added itself.
            for (auto& c : e->components())
                if (std::type_index(typeid(*c)) == info->type) {
                    target = c.get();
                    break;
                }
            if (!target) ctx.fail("the entity has no " + it.key() + " to override");
            if (!it->is_object()) ctx.fail(expected("an object of fields", *it));
            // The type is the key of the override here, so a "type" member gets no special
            // treatment and is read as a field, unlike in "components".
            applyFields(*target, *info, *it, ctx, false);
            checkComponent(*target, ctx);
        }
    }

    if (auto kids = node.find("children"); kids != node.end()) {
        LoadContext::Push p(ctx, "children");
        if (!kids->is_array()) ctx.fail(expected("an array of entities", *kids));
        for (size_t i = 0; i < kids->size(); ++i) {
            LoadContext::Push pi(ctx, std::to_string(i));
            // The same context goes down, so path segments stack up, as in
            // /children/0/components/1, and the deferred references of all these levels gather in
            // one list.
            buildEntityTree((*kids)[i], scene, e, ctx);
        }
    }
    return *e;
}

}  // namespace lh
