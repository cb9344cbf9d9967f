#include "platform/physics/detail/ContactTracker.h"

#include <bit>

#include <algorithm>
#include <iterator>

#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/detail/Box2dSupport.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Entity.h"

namespace lh {

namespace {

uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

Collision collisionFor(Collider& self, Collider& other, Vec2 point, Vec2 normal, Vec2 velSelf, Vec2 velOther) {
    Collision c;
    c.other = &other.entity();
    c.otherCollider = &other;
    c.collider = &self;
    c.point = point;
    c.normal = normal;
    c.relativeVelocity = velOther - velSelf;
    return c;
}

}  // namespace

PhysicsWorld::ContactTracker::ContactTracker(const std::array<uint16_t, PhysicsWorld::kMaxLayers>& m) : masks(m) {}

void PhysicsWorld::ContactTracker::BeginContact(b2Contact* c) {
    // Contacts also end outside the step (a body switched off or removed); those exits are
    // reported by the removal itself.
    if (!inStep) return;
    Collider* a = colliderOf(c->GetFixtureA());
    Collider* b = colliderOf(c->GetFixtureB());
    if (!a || !b) return;
    starts[pairKey(a->id_, b->id_)] = describe(c);
}

PhysicsWorld::ContactTracker::Contact PhysicsWorld::ContactTracker::describe(b2Contact* c) {
    Contact out;
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    int n = c->GetManifold()->pointCount;
    b2Vec2 p(0, 0);
    for (int i = 0; i < n; ++i)
        p += wm.points[i];
    if (n > 0) p *= 1.0f / static_cast<float>(n);
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    out.point = fromB2(p);
    out.normal = fromB2(wm.normal);
    out.velA = fromB2(fa->GetBody()->GetLinearVelocityFromWorldPoint(p));
    out.velB = fromB2(fb->GetBody()->GetLinearVelocityFromWorldPoint(p));
    if (colliderOf(fa)->id_ > colliderOf(fb)->id_) {
        std::swap(out.velA, out.velB);
        out.normal = -out.normal;
    }
    return out;
}

Vec2 PhysicsWorld::ContactTracker::velocityOf(const Collider& c) {
    if (!c.fixture_) return {};
    return fromB2(c.fixture_->GetBody()->GetLinearVelocity());
}

b2Transform PhysicsWorld::ContactTracker::placementOf(const Collider& c) {
    if (!c.adrift_) return c.fixture_->GetBody()->GetTransform();
    b2Transform xf;
    xf.p.Set(c.placedX_, c.placedY_);
    xf.q.s = c.placedSin_;
    xf.q.c = c.placedCos_;
    return xf;
}

b2AABB PhysicsWorld::ContactTracker::boxOf(const Collider& c) {
    if (!c.adrift_) return c.fixture_->GetAABB(0);
    b2AABB box;
    box.lowerBound.Set(c.placedBox_[0], c.placedBox_[1]);
    box.upperBound.Set(c.placedBox_[2], c.placedBox_[3]);
    return box;
}

void PhysicsWorld::ContactTracker::setAdrift(Collider& c) {
    const Entity& e = c.entity();
    const Vec3 p = e.position();
    // As the library places a body it is given: the same rotation to the bit.
    const b2Rot q(degToRad(e.rotation()));
    c.placedX_ = p.x;
    c.placedY_ = p.y;
    c.placedSin_ = q.s;
    c.placedCos_ = q.c;
    b2AABB box;
    c.fixture_->GetShape()->ComputeAABB(&box, b2Transform(b2Vec2(p.x, p.y), q), 0);
    c.placedBox_[0] = box.lowerBound.x;
    c.placedBox_[1] = box.lowerBound.y;
    c.placedBox_[2] = box.upperBound.x;
    c.placedBox_[3] = box.upperBound.y;
    if (!c.adrift_) {
        c.adrift_ = true;
        c.adriftSlot_ = adrift.size();
        adrift.push_back(&c);
    }
    markDirty(c);
}

void PhysicsWorld::ContactTracker::endAdrift(Collider& c) {
    if (!c.adrift_) return;
    c.adrift_ = false;
    adrift[c.adriftSlot_] = adrift.back();
    adrift[c.adriftSlot_]->adriftSlot_ = c.adriftSlot_;
    adrift.pop_back();
}

void PhysicsWorld::ContactTracker::markDirty(Collider& c) {
    if (c.dirty_) return;
    c.dirty_ = true;
    dirty.push_back(&c);
}

void PhysicsWorld::ContactTracker::forget(Collider& c) {
    if (!c.dirty_) return;
    c.dirty_ = false;
    std::erase(dirty, &c);
}

std::vector<PhysicsWorld::ContactTracker::Survivor> PhysicsWorld::ContactTracker::dropPairs(Collider& c) {
    std::vector<Survivor> out;
    for (auto it = touchingPairs.begin(); it != touchingPairs.end();) {
        Pair& p = it->second;
        if (p.a == &c || p.b == &c) {
            Collider* other = p.a == &c ? p.b : p.a;
            out.push_back({other, false, velocityOf(*other)});
            it = touchingPairs.erase(it);
        } else {
            ++it;
        }
    }
    // By key, as the exits of one step go out.
    std::vector<std::pair<uint64_t, uint32_t>> mine;
    for (uint32_t slot : c.triggerSlots_)
        mine.push_back({triggerPool[slot].key, slot});
    std::sort(mine.begin(), mine.end());
    for (auto [key, slot] : mine) {
        (void)key;
        const TriggerPair& p = triggerPool[slot];
        Collider* other = p.a == &c ? p.b : p.a;
        out.push_back({other, true, velocityOf(*other)});
        closeTrigger(slot);
        std::erase(triggerOrder, slot);
    }
    return out;
}

void PhysicsWorld::ContactTracker::reportRemoval(Collider& gone, const std::vector<Survivor>& survivors, Vec2 velGone) {
    for (auto& s : survivors)
        removalExits.push_back({s.other, &gone, s.trigger, s.velOther, velGone});
    if (dispatchDepth == 0) flushRemovalExits();
}

void PhysicsWorld::ContactTracker::gatherListeners(Collider& self) {
    Entity* targets[2] = {&self.entity(), nullptr};
    if (self.body_ && &self.body_->entity() != targets[0]) targets[1] = &self.body_->entity();
    self.listeners_.clear();
    self.listens_ = 0;
    for (Entity* e : targets) {
        if (!e) continue;
        for (auto& comp : e->components())
            if (Behaviour* b = comp->asBehaviour()) {
                self.listeners_.push_back(b);
                for (uint8_t kind = 1; kind < 32; kind = static_cast<uint8_t>(kind << 1))
                    if (b->handles(static_cast<Behaviour::PhysicsEvent>(kind))) self.listens_ |= kind;
            }
    }
    self.listenersBody_ = self.body_;
    self.listenersAt_ = Entity::componentsAdded();
    self.listenersKnown_ = true;
}

bool PhysicsWorld::ContactTracker::listensTo(Collider& self, uint8_t kind) {
    if (!self.listenersKnown_ || self.listenersBody_ != self.body_ || self.listenersAt_ != Entity::componentsAdded())
        gatherListeners(self);
    return (self.listens_ & kind) != 0;
}

template <class F>
void PhysicsWorld::ContactTracker::deliver(Collider& self, uint8_t kind, F&& fn) {
    if (!listensTo(self, kind)) return;
    // A copy: a handler may add components, and with them listeners for the next event.
    const size_t n = self.listeners_.size();
    Behaviour* few[8];
    std::vector<Behaviour*> many;
    Behaviour** list = few;
    if (n > 8) {
        many = self.listeners_;
        list = many.data();
    } else {
        std::copy(self.listeners_.begin(), self.listeners_.end(), few);
    }
    uint8_t still = 0;
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (!b->handles(static_cast<Behaviour::PhysicsEvent>(kind))) continue;
        Entity& e = b->entity();
        if (e.isDestroyed() || !b->isActiveAndEnabled()) {
            still |= kind;
            continue;
        }
        fn(*b);
        if (b->handles(static_cast<Behaviour::PhysicsEvent>(kind))) still |= kind;
    }
    // No one left who handles this kind: later events of it skip the walk.
    if (!still && n == self.listeners_.size()) self.listens_ = static_cast<uint8_t>(self.listens_ & ~kind);
}

bool PhysicsWorld::ContactTracker::stillOpen(const Event& ev) const {
    auto it = touchingPairs.find(ev.key);
    return it != touchingPairs.end() && it->second.a == ev.a && it->second.b == ev.b && !ev.a->entity().isDestroyed() &&
           !ev.b->entity().isDestroyed();
}

bool PhysicsWorld::ContactTracker::stillOpenTrigger(const Event& ev) const {
    const TriggerPair& p = triggerPool[ev.slot];
    return p.open && p.serial == ev.serial && !ev.a->entity().isDestroyed() && !ev.b->entity().isDestroyed();
}

void PhysicsWorld::ContactTracker::deliverEvent(int kind, const Event& ev) {
    // A handler of an earlier event may have ended the pair or destroyed a side. Once an
    // event is under way it reaches every listener; exits caused meanwhile wait until it
    // has (see `detach`), so each listener hears enter before exit.
    // Most stays are between a platform and the water or a marker lying on it, heard by one
    // side at most.
    const auto bit = static_cast<uint8_t>(1u << kind);
    if (!listensTo(*ev.a, bit) && !listensTo(*ev.b, bit)) return;
    if (kind == CollisionEnter && !stillOpen(ev)) return;
    if ((kind == TriggerEnter || kind == TriggerStay) && !stillOpenTrigger(ev)) return;
    ++dispatchDepth;
    for (int side = 0; side < 2; ++side) {
        Collider& self = side == 0 ? *ev.a : *ev.b;
        Collider& other = side == 0 ? *ev.b : *ev.a;
        const Contact& k = ev.contact;
        Vec2 velSelf = side == 0 ? k.velA : k.velB;
        Vec2 velOther = side == 0 ? k.velB : k.velA;
        switch (kind) {
            case CollisionEnter: {
                Collision col = collisionFor(self, other, k.point, side == 0 ? -k.normal : k.normal, velSelf, velOther);
                deliver(self, Behaviour::kCollisionEnter, [&](Behaviour& b) { b.onCollisionEnter(col); });
                break;
            }
            case CollisionExit: {
                Collision col = collisionFor(self, other, {}, {}, velSelf, velOther);
                deliver(self, Behaviour::kCollisionExit, [&](Behaviour& b) { b.onCollisionExit(col); });
                break;
            }
            case TriggerEnter:
                deliver(self, Behaviour::kTriggerEnter, [&](Behaviour& b) { b.onTriggerEnter(other); });
                break;
            case TriggerStay:
                deliver(self, Behaviour::kTriggerStay, [&](Behaviour& b) { b.onTriggerStay(other); });
                break;
            case TriggerExit:
                deliver(self, Behaviour::kTriggerExit, [&](Behaviour& b) { b.onTriggerExit(other); });
                break;
            default:
                break;
        }
    }
    --dispatchDepth;
    if (dispatchDepth == 0) flushRemovalExits();
}

void PhysicsWorld::ContactTracker::flushRemovalExits() {
    ++dispatchDepth;
    while (!removalExits.empty()) {
        std::vector<RemovalExit> batch;
        batch.swap(removalExits);
        for (const RemovalExit& x : batch) {
            if (x.trigger) {
                deliver(*x.survivor, Behaviour::kTriggerExit, [&](Behaviour& b) { b.onTriggerExit(*x.gone); });
            } else {
                Collision col = collisionFor(*x.survivor, *x.gone, {}, {}, x.velSurvivor, x.velGone);
                deliver(*x.survivor, Behaviour::kCollisionExit, [&](Behaviour& b) { b.onCollisionExit(col); });
            }
        }
    }
    --dispatchDepth;
}

void PhysicsWorld::ContactTracker::collectContacts(b2World& world) {
    ++stamp;
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching()) continue;
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        if (fa->IsSensor() || fb->IsSensor()) continue;
        Collider* a = colliderOf(fa);
        Collider* b = colliderOf(fb);
        if (!a || !b) continue;
        if (a->id_ > b->id_) std::swap(a, b);
        uint64_t key = pairKey(a->id_, b->id_);
        auto [it, fresh] = touchingPairs.try_emplace(key, Pair{a, b, stamp});
        if (!fresh) {
            it->second.seen = stamp;
            continue;
        }
        auto s = starts.find(key);
        events[CollisionEnter].push_back({key, a, b, s != starts.end() ? s->second : describe(c)});
    }
    starts.clear();
    for (auto it = touchingPairs.begin(); it != touchingPairs.end();) {
        if (it->second.seen == stamp) {
            ++it;
            continue;
        }
        Contact k;
        k.velA = velocityOf(*it->second.a);
        k.velB = velocityOf(*it->second.b);
        events[CollisionExit].push_back({it->first, it->second.a, it->second.b, k});
        it = touchingPairs.erase(it);
    }
}

uint32_t PhysicsWorld::ContactTracker::openTrigger(Collider* a, Collider* b, uint64_t key) {
    uint32_t slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(triggerPool.size());
        triggerPool.emplace_back();
    }
    TriggerPair& p = triggerPool[slot];
    p.a = a;
    p.b = b;
    p.key = key;
    // The trigger side first: with the triggers walked in the order they were made, that is
    // the order the pairs are found in.
    const Collider* t = a->fixture_ && a->fixture_->IsSensor() ? a : b;
    const Collider* o = t == a ? b : a;
    p.order = (static_cast<uint64_t>(t->id_) << 32) | o->id_;
    p.seen = stamp;
    p.lookedAt = 0;
    p.open = true;
    triggerSlots.emplace(key, slot);
    a->triggerSlots_.push_back(slot);
    b->triggerSlots_.push_back(slot);
    return slot;
}

void PhysicsWorld::ContactTracker::closeTrigger(uint32_t slot) {
    TriggerPair& p = triggerPool[slot];
    triggerSlots.erase(p.key);
    std::erase(p.a->triggerSlots_, slot);
    std::erase(p.b->triggerSlots_, slot);
    p.open = false;
    ++p.serial;
    freeSlots.push_back(slot);
}

// Everything the dirty collider's shape overlaps with at least one trigger among the two.
namespace {
// Beyond this many shapes that could pair, the tree finds the near ones faster.
constexpr size_t kDirectCandidates = 8;
// Units: far more than the exact test's tolerance, far less than any shape.
constexpr float kTouchRoom = 0.05f;
}  // namespace

void PhysicsWorld::ContactTracker::searchAdrift(const b2AABB& box, std::vector<b2Fixture*>& found) const {
    if (adrift.empty()) return;
    // What the tree found of them is where they were; where they are is here. A little room, as
    // the tree's boxes have, keeps shapes that only touch.
    std::erase_if(found, [](b2Fixture* f) {
        const Collider* c = colliderOf(f);
        return c && c->adrift_;
    });
    b2AABB wide = box;
    wide.lowerBound -= b2Vec2(kTouchRoom, kTouchRoom);
    wide.upperBound += b2Vec2(kTouchRoom, kTouchRoom);
    for (Collider* c : adrift)
        if (c->fixture_->GetBody()->IsEnabled() && b2TestOverlap(wide, boxOf(*c))) found.push_back(c->fixture_);
}

void PhysicsWorld::ContactTracker::LayerCount::move(int layer, int by) {
    if (layer < 0 || layer >= PhysicsWorld::kMaxLayers) return;
    onLayer[layer] += by;
    if (onLayer[layer] > 0)
        layers |= 1u << layer;
    else
        layers &= ~(1u << layer);
}

namespace {

// Moves `c` from the list of layer `from` to that of layer `to` (-1: none), keeping `slot`, its
// place in the list it is on, up to date: the last entry fills the gap it leaves.
void moveBetweenLists(std::array<std::vector<Collider*>, PhysicsWorld::kMaxLayers>& lists, Collider& c, int from,
                      int to, size_t Collider::*slot) {
    if (from >= 0 && from < PhysicsWorld::kMaxLayers) {
        std::vector<Collider*>& list = lists[from];
        list[c.*slot] = list.back();
        list[c.*slot]->*slot = c.*slot;
        list.pop_back();
    }
    if (to >= 0 && to < PhysicsWorld::kMaxLayers) {
        c.*slot = lists[to].size();
        lists[to].push_back(&c);
    }
}

}  // namespace

void PhysicsWorld::ContactTracker::countShape(Collider& c) {
    const int layer = c.fixture_ ? c.layerIndex_ : -1;
    const int sensorLayer = c.fixture_ && c.builtTrigger_ ? c.layerIndex_ : -1;
    if (layer != c.countedLayer_) {
        shapesByLayer.move(c.countedLayer_, -1);
        shapesByLayer.move(layer, +1);
        moveBetweenLists(collidersOnLayer, c, c.countedLayer_, layer, &Collider::layerSlot_);
        c.countedLayer_ = layer;
    }
    if (sensorLayer != c.countedSensorLayer_) {
        sensorsByLayer.move(c.countedSensorLayer_, -1);
        sensorsByLayer.move(sensorLayer, +1);
        moveBetweenLists(sensorsOnLayer, c, c.countedSensorLayer_, sensorLayer, &Collider::sensorSlot_);
        c.countedSensorLayer_ = sensorLayer;
    }
}

bool PhysicsWorld::ContactTracker::meetsAny(int layer, bool sensorsOnly) const {
    return (layersMetBy(layer) & (sensorsOnly ? sensorsByLayer : shapesByLayer).layers) != 0;
}

void PhysicsWorld::ContactTracker::lookFrom(b2World& world, Collider& d) {
    for (uint32_t slot : d.triggerSlots_)
        triggerPool[slot].lookedAt = stamp;
    b2Fixture* fd = d.fixture_;
    if (!fd) return;
    b2Body* bd = fd->GetBody();
    if (!bd->IsEnabled()) return;
    // A solid shape pairs only with triggers, a trigger with any shape: one that no such shape's
    // layer meets (a moving platform among course triggers that look for the frog alone, the
    // slingshot's own trigger) has nothing to look for.
    if (d.triggerSlots_.empty() && !meetsAny(d.layerIndex_, !fd->IsSensor())) return;
    query.found.clear();
    // The shapes that could pair with it, when they are few: a course trigger meets the frog
    // and the dead bodies alone, and a walk of the tree costs more than testing them.
    // A solid shape pairs with triggers alone, so only those are candidates: the frog among the
    // course's many platforms meets the few triggers near it without a walk of the tree.
    const bool solid = !fd->IsSensor();
    const auto& lists = solid ? sensorsOnLayer : collidersOnLayer;
    const uint32_t meeting = layersMetBy(d.layerIndex_) & (solid ? sensorsByLayer : shapesByLayer).layers;
    size_t candidates = 0;
    for (uint32_t bits = meeting; bits; bits &= bits - 1)
        candidates += lists[std::countr_zero(bits)].size();
    if (candidates <= kDirectCandidates) {
        // Shapes that only touch still overlap for the library's exact test, as they do for
        // its tree, whose boxes are larger than the shapes: a little room keeps them.
        b2AABB box = boxOf(d);
        box.lowerBound -= b2Vec2(kTouchRoom, kTouchRoom);
        box.upperBound += b2Vec2(kTouchRoom, kTouchRoom);
        for (uint32_t bits = meeting; bits; bits &= bits - 1) {
            const int layer = std::countr_zero(bits);
            for (Collider* o : lists[layer])
                if (o != &d && o->fixture_ && o->fixture_->GetBody()->IsEnabled() && b2TestOverlap(box, boxOf(*o)))
                    query.found.push_back(o->fixture_);
        }
    } else {
        world.QueryAABB(&query, boxOf(d));
        searchAdrift(boxOf(d), query.found);
    }
    for (b2Fixture* fo : query.found) {
        if (fo->GetBody() == bd) continue;  // shapes of one body never pair
        if (!fd->IsSensor() && !fo->IsSensor()) continue;
        Collider* o = colliderOf(fo);
        if (!o || !layersMeet(d.layerIndex_, o->layerIndex_)) continue;
        const uint64_t key = pairKey(d.id_, o->id_);
        auto it = triggerSlots.find(key);
        if (it != triggerSlots.end() && triggerPool[it->second].seen == stamp) continue;  // looked at from o
        ++overlapTests;
        if (!b2TestOverlap(fd->GetShape(), 0, fo->GetShape(), 0, placementOf(d), placementOf(*o))) continue;
        if (it != triggerSlots.end()) {
            triggerPool[it->second].seen = stamp;
            continue;
        }
        Collider* a = d.id_ < o->id_ ? &d : o;
        Collider* b = d.id_ < o->id_ ? o : &d;
        freshTriggers.push_back(openTrigger(a, b, key));
    }
}

void PhysicsWorld::ContactTracker::collectTriggers(b2World& world) {
    ++stamp;
    freshTriggers.clear();
    // Index loop: nothing here adds to the list, but a collider may be looked at twice.
    for (size_t i = 0; i < dirty.size(); ++i)
        lookFrom(world, *dirty[i]);

    // Open pairs that no dirty side looked at overlap as before; those a dirty side looked at
    // and no longer found have ended.
    std::vector<Event>& stays = events[TriggerStay];
    std::vector<Event>& exits = events[TriggerExit];
    const size_t firstExit = exits.size();
    scratchOrder.clear();
    for (uint32_t slot : triggerOrder) {
        TriggerPair& p = triggerPool[slot];
        bool still = p.seen == stamp;
        if (!still && p.lookedAt != stamp) {
            p.seen = stamp;
            still = true;
        }
        if (still) {
            stays.push_back({p.key, p.a, p.b, {}, slot, p.serial});
            scratchOrder.push_back(slot);
        } else {
            exits.push_back({p.key, p.a, p.b, {}, 0, 0});
            closeTrigger(slot);
        }
    }
    std::sort(exits.begin() + static_cast<std::ptrdiff_t>(firstExit), exits.end(),
              [](const Event& x, const Event& y) { return x.key < y.key; });

    auto byOrder = [this](uint32_t x, uint32_t y) { return triggerPool[x].order < triggerPool[y].order; };
    std::sort(freshTriggers.begin(), freshTriggers.end(), byOrder);
    for (uint32_t slot : freshTriggers) {
        const TriggerPair& p = triggerPool[slot];
        events[TriggerEnter].push_back({p.key, p.a, p.b, {}, slot, p.serial});
    }
    triggerOrder.clear();
    std::merge(scratchOrder.begin(), scratchOrder.end(), freshTriggers.begin(), freshTriggers.end(),
               std::back_inserter(triggerOrder), byOrder);

    for (Collider* c : dirty)
        c->dirty_ = false;
    dirty.clear();
}

void PhysicsWorld::ContactTracker::dispatch() {
    for (int kind = 0; kind < kKinds; ++kind) {
        std::vector<Event>& list = delivering[kind];
        list.swap(events[kind]);
        for (const Event& ev : list)
            deliverEvent(kind, ev);
        list.clear();
    }
}

}  // namespace lh
