/*
 * Implements entities and the weak handles to them. A global slot table pairs each entity with a
 * generation, which handles compare before they yield a pointer. Transforms are stored relative to
 * the parent, and world values are worked out by walking the parent chain on each call. Changes of
 * name, tag, parent, activity and components are stored first and then reported to the scene, so
 * its handlers see the new state.
 */
#include "platform/scene/Entity.h"

#include <algorithm>

#include "platform/scene/Behaviour.h"
#include "platform/scene/RoutineScheduler.h"
#include "platform/scene/Scene.h"

namespace lh {

// ---- the slot table behind weak handles -------------------------------------------------

namespace {
// Generations start at 1 because a handle with generation 0 is the null handle.
struct Slot {
    Entity* entity = nullptr;
    uint32_t generation = 1;
};
std::vector<Slot> gSlots(1);  // slot 0 is never used
std::vector<uint32_t> gFreeSlots;

// Reuses the most recently freed slot before growing the table. A reused slot keeps the generation
// it was given on release.
uint32_t takeSlot(Entity* e) {
    uint32_t i;
    if (!gFreeSlots.empty()) {
        i = gFreeSlots.back();
        gFreeSlots.pop_back();
    } else {
        i = static_cast<uint32_t>(gSlots.size());
        gSlots.push_back({});
    }
    gSlots[i].entity = e;
    return i;
}

void releaseSlot(uint32_t i) {
    gSlots[i].entity = nullptr;
    // Outdates every handle to the old entity: one made at generation 1 no longer matches once the
    // slot stands at 2, even after another entity has taken it.
    ++gSlots[i].generation;
    gFreeSlots.push_back(i);
}
}  // namespace

EntityRef::EntityRef(const Entity* e) {
    if (e) {
        index_ = e->slot_;
        generation_ = e->generation_;
    }
}

Entity* EntityRef::get() const {
    if (generation_ == 0 || index_ >= gSlots.size()) return nullptr;
    const Slot& s = gSlots[index_];
    return s.generation == generation_ ? s.entity : nullptr;
}

// ---- entity -----------------------------------------------------------------------------

Entity::Entity(Scene& scene) : scene_(&scene) {
    slot_ = takeSlot(this);
    generation_ = gSlots[slot_].generation;
}

Entity::~Entity() { releaseSlot(slot_); }

void Entity::setName(std::string name) {
    if (name == name_) return;
    // The old value is kept because the scene is told only after the change and receives both.
    std::string old = std::move(name_);
    name_ = std::move(name);
    scene_->onNameChanged(*this, old);
}

void Entity::setTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    scene_->onTagChanged(*this, old);
}

void Entity::setLayer(std::string layer) {
    if (layer == layer_) return;
    layer_ = std::move(layer);
    ++layersChanged_;
}

void Entity::markDirty() { ++transformVersion_; }

uint64_t Entity::transformVersion() const {
    uint64_t v = 0;
    // Summing over the chain makes a write to any ancestor show up here without having to visit
    // the descendants on each write.
    for (const Entity* e = this; e; e = e->parent_) v += e->transformVersion_;
    return v;
}

void Entity::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markDirty();
}

void Entity::setLocalRotation(float degrees) {
    localRotation_ = degrees;
    markDirty();
}

void Entity::setLocalScale(Vec3 s) {
    localScale_ = s;
    markDirty();
}

Vec3 Entity::transformPoint(Vec3 local) const {
    // local -> parent space: scale, rotate, translate; then on up the chain.
    Vec3 p = local;
    // For a root at (5, 0) with scale 2 and no rotation, local (1, 0) becomes (2, 0) and then (7,
    // 0).
    for (const Entity* e = this; e; e = e->parent_) {
        Vec2 scaled{p.x * e->localScale_.x, p.y * e->localScale_.y};
        Vec2 r = rotate(scaled, e->localRotation_);
        p = {r.x + e->localPosition_.x, r.y + e->localPosition_.y, p.z * e->localScale_.z + e->localPosition_.z};
    }
    return p;
}

// Undoes transformPoint in reverse: the recursion takes off the outermost ancestor first, then
// each level removes translation, rotation and scale. An axis with zero scale cannot be inverted
// and gives 0 instead of a division by zero.
Vec3 Entity::inverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec2 d{p.x - localPosition_.x, p.y - localPosition_.y};
    Vec2 r = rotate(d, -localRotation_);
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(r.x, localScale_.x), safeDiv(r.y, localScale_.y), safeDiv(p.z - localPosition_.z, localScale_.z)};
}

Vec3 Entity::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

void Entity::setPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    markDirty();
}

float Entity::rotation() const {
    float r = 0;
    for (const Entity* e = this; e; e = e->parent_) r += e->localRotation_;
    return r;
}

void Entity::setRotation(float worldDegrees) {
    // Rotations add up along the chain, so a world angle of 90 under a parent at 30 is stored as
    // 60.
    localRotation_ = worldDegrees - (parent_ ? parent_->rotation() : 0.0f);
    markDirty();
}

Vec3 Entity::lossyScale() const {
    Vec3 s{1, 1, 1};
    for (const Entity* e = this; e; e = e->parent_)
        s = {s.x * e->localScale_.x, s.y * e->localScale_.y, s.z * e->localScale_.z};
    return s;
}

float Entity::effectiveOpacity() const {
    float o = 1;
    for (const Entity* e = this; e; e = e->parent_) o *= e->opacity_;
    return o;
}

bool Entity::isDescendantOf(const Entity* other) const {
    for (const Entity* e = parent_; e; e = e->parent_)
        if (e == other) return true;
    return false;
}

void Entity::setParent(Entity* parent, bool keepWorld) {
    // Refuses to hang an entity under itself or its own descendant: the loop in the hierarchy
    // would keep the walks up the parent chain from ending.
    if (parent == parent_ || parent == this || (parent && parent->isDescendantOf(this))) return;
    // The world pose must be read before the links change, since it depends on the old parent.
    // Scale is not carried over: the local scale stays and the lossy scale may differ.
    Vec3 worldPos = position();
    float worldRot = rotation();
    Entity* old = parent_;
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    scene_->onRootsChanged(*this, old);
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
    // Needed even when keepWorld is false, as the new ancestors alone can move the entity in the
    // world.
    markDirty();
    // Moving under an inactive parent (or out from under one) changes activity.
    bool nowActive = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (live_ && nowActive != activeInHierarchy_) {
        std::vector<Entity*> changed;
        setActiveInHierarchy(nowActive, changed);
    }
}

Entity* Entity::child(std::string_view name) const {
    for (Entity* c : children_)
        if (c->activeInHierarchy_ && c->name_ == name) return c;
    return nullptr;
}

Entity* Entity::childAny(std::string_view name) const {
    for (Entity* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

void Entity::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Before the entity is live, or once it is destroyed, only the flag is stored and no handlers
    // run.
    if (!live_ || destroyed_) return;
    bool nowActive = active && (!parent_ || parent_->activeInHierarchy_);
    if (nowActive == activeInHierarchy_) return;
    std::vector<Entity*> changed;
    setActiveInHierarchy(nowActive, changed);
}

void Entity::setActiveInHierarchy(bool active, std::vector<Entity*>& changed) {
    // Flip the whole subtree first, then run the handlers, so a handler that looks at a
    // sibling sees the tree in its final state.
    std::vector<Entity*> stack{this};
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        bool target = active && e->activeSelf_;
        if (e != this && !e->activeSelf_) continue;  // an inactive child stays inactive
        // A node already in the target state ends the descent, so its subtree is not visited.
        if (e->activeInHierarchy_ == target) continue;
        e->activeInHierarchy_ = target;
        changed.push_back(e);
        // Pushed in reverse so that the first child is popped first: handlers run parent before
        // child and siblings in order.
        for (auto it = e->children_.rbegin(); it != e->children_.rend(); ++it) stack.push_back(*it);
    }
    for (Entity* e : changed) {
        if (active)
            scene_->onEntityActivated(*e);
        else
            scene_->onEntityDeactivated(*e);
    }
}

void Entity::keepAcrossReload() {
    survivesReload_ = true;
    // Marks the children present now; one attached later is not marked by this call.
    for (Entity* c : children_) c->keepAcrossReload();
}

Component& Entity::addComponent(std::unique_ptr<Component> c, std::string typeName) {
    ++componentsAdded_;
    // The owner is set before the scene is told, so the component can already reach its entity and
    // scene.
    c->entity_ = this;
    c->typeName_ = std::move(typeName);
    Component& ref = *c;
    components_.push_back(std::move(c));
    // Cached lookups include misses, so a type not found earlier has to be searched for again.
    typed_.clear();
    scene_->onComponentAdded(*this, ref);
    return ref;
}

void Entity::stopAllRoutines() {
    if (auto* r = scene_->services().routines) r->stopAll(*this);
}

}  // namespace lh
