/*
 * Builds entities from JSON in two ways. buildEntityTree checks a node and creates its entity
 * directly, followed by its components, overrides and children. compileEntityTree instead reads a
 * node into an EntityPrototype, using throwaway components in a scratch scene, and
 * buildFromPrototype makes copies from that, reading again only the values that must be read for
 * each copy. The compile step uses several values without testing their JSON type, so it expects a
 * node that has already passed the checks of buildEntityTree.
 */
#include "platform/assets/detail/EntityTreeBuilder.h"

#include <optional>
#include <string>
#include <typeindex>
#include <vector>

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

// A new key must be listed here as well as handled in buildEntityTree, compileNode and
// buildFromPrototype; otherwise a node that uses it is refused.
const char* const kNodeKeys[] = {"name",    "tag",        "layer",    "active",   "position", "rotation", "scale",
                                 "opacity", "components", "children", "template", "set",      "keep"};

// Far deeper than any real tree (the deepest has five levels), shallow enough that building one
// never runs out of stack.
constexpr int kMaxEntityDepth = 64;

// Counts e itself along with its ancestors: null gives 0 and a root gives 1.
int depthOf(const Entity* e) {
    int depth = 0;
    for (; e; e = e->parent())
        ++depth;
    return depth;
}

/// Refuses a component whose fields read well but cannot work; the place is its field.
void checkComponent(const Component& c, LoadContext& ctx) {
    if (auto problem = componentProblem(c, *ctx.assets)) {
        LoadContext::Push p(ctx, problem->field);
        ctx.fail(problem->what);
    }
}

// T picks the fields::read overload. The returned message becomes a failure at key, so a caller
// gets either a finished value or no return at all.
template <class T>
T getAs(const json& j, LoadContext& ctx, const char* key) {
    LoadContext::Push p(ctx, key);
    T out{};
    std::string err = fields::read(out, JsonValue(j), ctx);
    if (!err.empty()) ctx.fail(err);
    return out;
}

/// One number for x and y, or two or three.
Vec3 readScale(const json& value, LoadContext& ctx) {
    // 2 gives (2, 2, 1), [2, 3] gives (2, 3, 1), and [2, 3, 4] is taken as it stands.
    Vec3 s;
    if (value.is_number()) {
        const float f = getAs<float>(value, ctx, "scale");
        s = {f, f, 1};
    } else {
        s = getAs<Vec3>(value, ctx, "scale");
        // The Vec3 reader fills a missing z with 0, which the zero test below would refuse.
        if (value.size() == 2) s.z = 1;
    }
    // A zero scale flattens the entity's colliders and pictures to nothing.
    if (s.x == 0 || s.y == 0 || s.z == 0) {
        LoadContext::Push p(ctx, "scale");
        ctx.fail("a scale must not be zero");
    }
    return s;
}

}  // namespace

// parent may be null, which counts as depth 0. Entities begun before a failure are not removed
// here.
Entity& buildEntityTree(const json& node, Scene& scene, Entity* parent, LoadContext& ctx) {
    if (!node.is_object()) ctx.fail(expected("an entity object", node));
    // A parent at level 63 can still take a child, at level 64, but a parent at level 64 cannot.
    // The count follows parent links and not the recursion, so levels that come from nested
    // templates count as well.
    if (depthOf(parent) >= kMaxEntityDepth)
        ctx.fail("entities nested deeper than " + std::to_string(kMaxEntityDepth) + " levels");
    // Keys are checked before an entity is begun, so a misspelt key such as "postion" fails
    // instead of being silently skipped.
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
        auto* jt = dynamic_cast<const JsonTemplate*>(tmpl);
        // The template's entity serves as this node's own. The keys handled below therefore win
        // over what the template set, while components and children are added to those it brought.
        e = jt ? &jt->buildChecked(scene, parent) : &tmpl->build(scene, parent);
    } else {
        e = &scene.beginEntity({}, parent);
    }

    // A key that is absent changes nothing, so the template's value or the entity's default
    // stands.
    if (auto it = node.find("name"); it != node.end()) e->setName(getAs<std::string>(*it, ctx, "name"));
    if (auto it = node.find("tag"); it != node.end()) e->setTag(getAs<std::string>(*it, ctx, "tag"));
    if (auto it = node.find("layer"); it != node.end()) {
        std::string layer = getAs<std::string>(*it, ctx, "layer");
        if (std::string what = ctx.assets->layerProblem(layer, false); !what.empty()) {
            // Pushed again because getAs has already taken its own "layer" off the place.
            LoadContext::Push p(ctx, "layer");
            ctx.fail(what);
        }
        e->setLayer(layer);
    }
    if (auto it = node.find("active"); it != node.end()) e->setActive(getAs<bool>(*it, ctx, "active"));
    if (auto it = node.find("position"); it != node.end()) e->setLocalPosition(getAs<Vec3>(*it, ctx, "position"));
    if (auto it = node.find("rotation"); it != node.end()) e->setLocalRotation(getAs<float>(*it, ctx, "rotation"));
    if (auto it = node.find("scale"); it != node.end()) e->setLocalScale(readScale(*it, ctx));
    if (auto it = node.find("opacity"); it != node.end()) e->setOpacity(getAs<float>(*it, ctx, "opacity"));
    // A false value does nothing, so it does not undo a keep that came with the template.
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
            // The static_cast below is right only for a type derived from Component, and create is
            // empty for a type that is abstract or has no default constructor, so both are tested
            // first.
            if (!info->isComponent || !info->create) {
                LoadContext::Push pt(ctx, "type");
                ctx.fail("\"" + typeName + "\" is not a component");
            }
            std::unique_ptr<Object> obj = info->create();
            auto* comp = static_cast<Component*>(obj.release());
            Component& added = e->addComponent(std::unique_ptr<Component>(comp), typeName);
            // The component is attached before its fields are read, so that a setter which looks
            // at its entity finds one.
            applyFields(added, *info, c, ctx, true);
            // Runs after the last field, so it judges the finished component, with defaults for
            // the fields the data left out.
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
            // The class must match exactly and the first match is taken, so a second component of
            // the same type cannot be reached. The search also sees the components added just
            // above.
            Component* target = nullptr;
            for (auto& c : e->components())
                if (const Component& comp = *c; std::type_index(typeid(comp)) == info->type) {
                    target = c.get();
                    break;
                }
            if (!target) ctx.fail("the entity has no " + it.key() + " to override");
            if (!it->is_object()) ctx.fail(expected("an object of fields", *it));
            applyFields(*target, *info, *it, ctx, false);
            checkComponent(*target, ctx);
        }
    }

    if (auto kids = node.find("children"); kids != node.end()) {
        LoadContext::Push p(ctx, "children");
        if (!kids->is_array()) ctx.fail(expected("an array of entities", *kids));
        for (size_t i = 0; i < kids->size(); ++i) {
            LoadContext::Push pi(ctx, std::to_string(i));
            // The pushed keys add up on the way down: the second component of the first child has
            // the place children, 0, components, 1.
            buildEntityTree((*kids)[i], scene, e, ctx);
        }
    }
    return *e;
}

// ---- prototypes -----------------------------------------------------------------------

struct EntityPrototype {
    // One field of a component, in the data's order: its value, or where to read it for each copy.
    struct Step {
        // Points into the fields of the registry's record, so registering that type again would
        // leave it dangling.
        const FieldInfo* field = nullptr;
        // Holds the value when it was read once for good. When it is empty, the step is read for
        // each copy through field, value and pointer.
        FieldInfo::Apply apply;
        // Points into the compiled JSON, which must therefore live as long as the prototype.
        const json* value = nullptr;
        // The place of the value in the data, kept so that an error in a later copy can still name
        // it.
        std::vector<std::string> pointer;
    };
    struct Part {
        const TypeInfo* info = nullptr;
        std::string typeName;
        std::vector<Step> steps;
    };
    // Null when the node names no template; otherwise each copy starts as an entity built by this
    // one.
    const EntityTemplate* base = nullptr;
    // An empty optional means that the node did not give the key, which is different from giving
    // an empty string or zero.
    std::optional<std::string> name, tag, layer;
    std::optional<bool> active;
    std::optional<Vec3> position, scale;
    std::optional<float> rotation, opacity;
    bool keep = false;
    std::vector<Part> components;
    std::vector<Part> overrides;  // read for each copy: they start from the template's values
    std::vector<EntityPrototype> children;
};

namespace {

// A step read for each copy.
EntityPrototype::Step liveStep(const FieldInfo* f, const json& value, const LoadContext& ctx) {
    // The pointer is copied because the caller's Push objects soon shorten the one in ctx.
    return {f, {}, &value, ctx.pointer};
}

// Goes through the same keys as buildEntityTree, but stores the values instead of setting them on
// an entity. Components and overrides are appended, so out must start empty.
void compileNode(const json& node, EntityPrototype& out, Scene& scratch, LoadContext& ctx) {
    if (auto t = node.find("template"); t != node.end()) {
        std::string err;
        out.base = ctx.assets->findIncludedTemplate(t->get<std::string>(), err);
        if (!out.base) ctx.fail(err);
    }
    if (auto it = node.find("name"); it != node.end()) out.name = getAs<std::string>(*it, ctx, "name");
    if (auto it = node.find("tag"); it != node.end()) out.tag = getAs<std::string>(*it, ctx, "tag");
    if (auto it = node.find("layer"); it != node.end()) out.layer = getAs<std::string>(*it, ctx, "layer");
    if (auto it = node.find("active"); it != node.end()) out.active = getAs<bool>(*it, ctx, "active");
    if (auto it = node.find("position"); it != node.end()) out.position = getAs<Vec3>(*it, ctx, "position");
    if (auto it = node.find("rotation"); it != node.end()) out.rotation = getAs<float>(*it, ctx, "rotation");
    if (auto it = node.find("scale"); it != node.end()) out.scale = readScale(*it, ctx);
    if (auto it = node.find("opacity"); it != node.end()) out.opacity = getAs<float>(*it, ctx, "opacity");
    if (auto it = node.find("keep"); it != node.end()) out.keep = getAs<bool>(*it, ctx, "keep");

    if (auto comps = node.find("components"); comps != node.end()) {
        LoadContext::Push p(ctx, "components");
        for (size_t i = 0; i < comps->size(); ++i) {
            LoadContext::Push pi(ctx, std::to_string(i));
            const json& c = (*comps)[i];
            EntityPrototype::Part part;
            part.typeName = c.find("type")->get<std::string>();
            part.info = ctx.types->find(part.typeName);
            if (!part.info || !part.info->create) ctx.fail("unknown component type \"" + part.typeName + "\"");
            // The values are read into a component of the type, as they would be into a copy.
            Entity& holder = scratch.beginEntity();
            // The destructor removes the holder however the loop body ends, also when ctx.fail
            // throws, so nothing piles up in the scratch scene.
            struct Discard {
                Scene& scene;
                Entity& holder;
                ~Discard() { scene.discardUnfinished(holder); }
            } discard{scratch, holder};
            std::unique_ptr<Object> made = part.info->create();
            Component& component =
                holder.addComponent(std::unique_ptr<Component>(static_cast<Component*>(made.release())), part.typeName);
            for (auto it = c.begin(); it != c.end(); ++it) {
                if (it.key() == "type") continue;
                LoadContext::Push pk(ctx, it.key());
                const FieldInfo* f = part.info->field(it.key());
                if (!f) ctx.fail("unknown field \"" + it.key() + "\" of " + part.info->name);
                // A reader that queues a reference makes this list grow, and that is how such a
                // field is recognised below.
                const size_t references = ctx.deferred.size();
                FieldInfo::Apply apply;
                // A field without prepare is still read once here, which brings out bad data at
                // compile time; apply then stays empty and the step is read for each copy.
                std::string err = f->prepare ? f->prepare(component, JsonValue(it.value()), ctx, apply)
                                             : f->read(component, JsonValue(it.value()), ctx);
                if (!err.empty()) ctx.fail(err);
                // A reference to an entity resolves inside each copy: it is read for each.
                if (ctx.deferred.size() != references || !apply) {
                    // The new entries would write into the holder's component or a local value,
                    // both gone by the time the queue runs, so they are dropped. An apply that was
                    // set is not used either, since it copied the reference before it was
                    // resolved.
                    ctx.deferred.resize(references);
                    part.steps.push_back(liveStep(f, it.value(), ctx));
                } else {
                    part.steps.push_back({f, std::move(apply), nullptr, {}});
                }
            }
            out.components.push_back(std::move(part));
        }
    }

    if (auto set = node.find("set"); set != node.end()) {
        LoadContext::Push p(ctx, "set");
        for (auto it = set->begin(); it != set->end(); ++it) {
            LoadContext::Push pk(ctx, it.key());
            EntityPrototype::Part part;
            part.typeName = it.key();
            part.info = ctx.types->find(it.key());
            if (!part.info) ctx.fail("unknown component type \"" + it.key() + "\"");
            for (auto f = it->begin(); f != it->end(); ++f) {
                LoadContext::Push pf(ctx, f.key());
                const FieldInfo* field = part.info->field(f.key());
                if (!field) ctx.fail("unknown field \"" + f.key() + "\" of " + part.info->name);
                // Overrides are not tried on a scratch component, since the one they change exists
                // only once the template has been built.
                part.steps.push_back(liveStep(field, f.value(), ctx));
            }
            out.overrides.push_back(std::move(part));
        }
    }

    if (auto kids = node.find("children"); kids != node.end()) {
        LoadContext::Push p(ctx, "children");
        // Sized before the recursion, so that the reference passed to each nested call stays
        // valid.
        out.children.resize(kids->size());
        for (size_t i = 0; i < kids->size(); ++i) {
            LoadContext::Push pi(ctx, std::to_string(i));
            compileNode((*kids)[i], out.children[i], scratch, ctx);
        }
    }
}

void applySteps(Object& target, const std::vector<EntityPrototype::Step>& steps, LoadContext& ctx) {
    for (const EntityPrototype::Step& step : steps) {
        if (step.apply) {
            step.apply(target);
            continue;
        }
        // The stored place stands in for the current one during the read, because both an error
        // and a queued reference take their place from ctx. The outer place is put back for the
        // next step.
        std::vector<std::string> outer = std::move(ctx.pointer);
        ctx.pointer = step.pointer;
        std::string err = step.field->read(target, JsonValue(*step.value), ctx);
        if (!err.empty()) ctx.fail(err);
        ctx.pointer = std::move(outer);
    }
}

}  // namespace

std::shared_ptr<const EntityPrototype> compileEntityTree(const json& node, Scene& scratch, LoadContext& ctx) {
    auto prototype = std::make_shared<EntityPrototype>();
    try {
        compileNode(node, *prototype, scratch, ctx);
    } catch (const LoadError&) {
        // The error is swallowed, and null tells the caller that there is no prototype. Exceptions
        // of other kinds pass through.
        return nullptr;
    }
    return prototype;
}

// Works in the same order as buildEntityTree, so setters that depend on earlier values behave
// alike. Layer names and component limits are not tested here, so the data must have passed those
// checks before.
Entity& buildFromPrototype(const EntityPrototype& p, Scene& scene, Entity* parent, LoadContext& ctx) {
    // Tested for each copy and not while compiling, because the depth depends on the parent that
    // the copy is given.
    if (depthOf(parent) >= kMaxEntityDepth)
        ctx.fail("entities nested deeper than " + std::to_string(kMaxEntityDepth) + " levels");
    Entity* e = nullptr;
    if (p.base) {
        auto* jt = dynamic_cast<const JsonTemplate*>(p.base);
        e = jt ? &jt->buildChecked(scene, parent) : &p.base->build(scene, parent);
    } else {
        e = &scene.beginEntity({}, parent);
    }
    if (p.name) e->setName(*p.name);
    if (p.tag) e->setTag(*p.tag);
    if (p.layer) e->setLayer(*p.layer);
    if (p.active) e->setActive(*p.active);
    if (p.position) e->setLocalPosition(*p.position);
    if (p.rotation) e->setLocalRotation(*p.rotation);
    if (p.scale) e->setLocalScale(*p.scale);
    if (p.opacity) e->setOpacity(*p.opacity);
    if (p.keep) e->keepAcrossReload();
    for (const EntityPrototype::Part& part : p.components) {
        // create is known to be set, because compileNode refuses a part without it.
        std::unique_ptr<Object> made = part.info->create();
        Component& added =
            e->addComponent(std::unique_ptr<Component>(static_cast<Component*>(made.release())), part.typeName);
        applySteps(added, part.steps, ctx);
    }
    for (const EntityPrototype::Part& part : p.overrides) {
        // Looked up anew for each copy, since the component belongs to the entity just built, and
        // by the same rule as in buildEntityTree: exact class, first match.
        Component* target = nullptr;
        for (auto& c : e->components())
            if (const Component& comp = *c; std::type_index(typeid(comp)) == part.info->type) {
                target = c.get();
                break;
            }
        if (!target) ctx.fail("the entity has no " + part.typeName + " to override");
        applySteps(*target, part.steps, ctx);
    }
    for (const EntityPrototype& child : p.children)
        buildFromPrototype(child, scene, e, ctx);
    return *e;
}

}  // namespace lh
