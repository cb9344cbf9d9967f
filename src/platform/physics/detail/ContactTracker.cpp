#include "platform/physics/detail/ContactTracker.h"

#include <algorithm>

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

PhysicsWorld::ContactTracker::ContactTracker(const PhysicsWorld& o) : owner(o) {}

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

std::vector<PhysicsWorld::ContactTracker::Survivor> PhysicsWorld::ContactTracker::dropPairs(Collider& c) {
    std::vector<Survivor> out;
    auto drop = [&](std::map<uint64_t, Pair>& pairs, bool trigger) {
        for (auto it = pairs.begin(); it != pairs.end();) {
            Pair& p = it->second;
            if (p.a == &c || p.b == &c) {
                Collider* other = p.a == &c ? p.b : p.a;
                out.push_back({other, trigger, velocityOf(*other)});
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    };
    drop(touchingPairs, false);
    drop(triggerPairs, true);
    return out;
}

void PhysicsWorld::ContactTracker::reportRemoval(Collider& gone, const std::vector<Survivor>& survivors, Vec2 velGone) {
    for (auto& s : survivors)
        removalExits.push_back({s.other, &gone, s.trigger, s.velOther, velGone});
    if (dispatchDepth == 0) flushRemovalExits();
}

// Runs `fn` on every active, enabled behaviour that hears of events on collider `self`:
// those on its entity, and on its body's entity when that is another one.
template <class F>
void PhysicsWorld::ContactTracker::deliver(Collider& self, F&& fn) {
    Entity* targets[2] = {&self.entity(), nullptr};
    if (self.body_ && &self.body_->entity() != targets[0]) targets[1] = &self.body_->entity();
    std::vector<Behaviour*> listeners;
    for (Entity* e : targets) {
        if (!e || e->isDestroyed() || !e->activeInHierarchy()) continue;
        listeners.clear();
        for (auto& comp : e->components())
            if (auto* b = dynamic_cast<Behaviour*>(comp.get())) listeners.push_back(b);
        for (Behaviour* b : listeners)
            if (!e->isDestroyed() && b->isActiveAndEnabled()) fn(*b);
    }
}

bool PhysicsWorld::ContactTracker::stillOpen(const std::map<uint64_t, Pair>& pairs, const Event& ev) const {
    auto it = pairs.find(ev.key);
    return it != pairs.end() && it->second.a == ev.a && it->second.b == ev.b && !ev.a->entity().isDestroyed() &&
           !ev.b->entity().isDestroyed();
}

void PhysicsWorld::ContactTracker::deliverEvent(int kind, const Event& ev) {
    // A handler of an earlier event may have ended the pair or destroyed a side. Once an
    // event is under way it reaches every listener; exits caused meanwhile wait until it
    // has (see `detach`), so each listener hears enter before exit.
    if (kind == CollisionEnter && !stillOpen(touchingPairs, ev)) return;
    if ((kind == TriggerEnter || kind == TriggerStay) && !stillOpen(triggerPairs, ev)) return;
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
                deliver(self, [&](Behaviour& b) { b.onCollisionEnter(col); });
                break;
            }
            case CollisionExit: {
                Collision col = collisionFor(self, other, {}, {}, velSelf, velOther);
                deliver(self, [&](Behaviour& b) { b.onCollisionExit(col); });
                break;
            }
            case TriggerEnter:
                deliver(self, [&](Behaviour& b) { b.onTriggerEnter(other); });
                break;
            case TriggerStay:
                deliver(self, [&](Behaviour& b) { b.onTriggerStay(other); });
                break;
            case TriggerExit:
                deliver(self, [&](Behaviour& b) { b.onTriggerExit(other); });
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
                deliver(*x.survivor, [&](Behaviour& b) { b.onTriggerExit(*x.gone); });
            } else {
                Collision col = collisionFor(*x.survivor, *x.gone, {}, {}, x.velSurvivor, x.velGone);
                deliver(*x.survivor, [&](Behaviour& b) { b.onCollisionExit(col); });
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

void PhysicsWorld::ContactTracker::collectTriggers(b2World& world, const std::vector<Collider*>& colliders) {
    ++stamp;
    FixtureQuery q;
    for (Collider* t : colliders) {
        b2Fixture* ft = t->fixture_;
        if (!ft || !ft->IsSensor()) continue;
        b2Body* bt = ft->GetBody();
        if (!bt->IsEnabled()) continue;
        q.found.clear();
        world.QueryAABB(&q, ft->GetAABB(0));
        for (b2Fixture* fo : q.found) {
            if (fo->GetBody() == bt) continue;  // shapes of one body never pair
            Collider* o = colliderOf(fo);
            if (!o || !owner.layersCollide(t->layerIndex_, o->layerIndex_)) continue;
            uint64_t key = pairKey(t->id_, o->id_);
            auto it = triggerPairs.find(key);
            if (it != triggerPairs.end() && it->second.seen == stamp) continue;  // both sides are triggers
            if (!b2TestOverlap(ft->GetShape(), 0, fo->GetShape(), 0, bt->GetTransform(), fo->GetBody()->GetTransform()))
                continue;
            Collider* a = t->id_ < o->id_ ? t : o;
            Collider* b = t->id_ < o->id_ ? o : t;
            if (it == triggerPairs.end()) {
                triggerPairs.emplace(key, Pair{a, b, stamp});
                events[TriggerEnter].push_back({key, a, b, {}});
            } else {
                it->second.seen = stamp;
                events[TriggerStay].push_back({key, a, b, {}});
            }
        }
    }
    for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
        if (it->second.seen == stamp) {
            ++it;
            continue;
        }
        events[TriggerExit].push_back({it->first, it->second.a, it->second.b, {}});
        it = triggerPairs.erase(it);
    }
}

void PhysicsWorld::ContactTracker::dispatch() {
    for (int kind = 0; kind < kKinds; ++kind) {
        std::vector<Event> list;
        list.swap(events[kind]);
        for (const Event& ev : list)
            deliverEvent(kind, ev);
    }
}

}  // namespace lh
