#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <map>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/SpringJoint.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Entity.h"
#include "platform/time/FrameTime.h"

namespace lh {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// The spring has no upper limit in practice. The limit stays finite because the solver turns
// the gap to it into a velocity bias, and an infinite bias times a zero mass is not a number.
constexpr float kSpringMaxLength = 1.0e4f;
// Box2D merges polygon points closer than this; a thinner box would lose its area.
constexpr float kMinHalfExtent = 0.5f * b2_linearSlop;
// Surfaces grip a little so a frog does not slide off a level platform.
constexpr float kFriction = 0.4f;

b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 fromB2(const b2Vec2& v) {
    return {v.x, v.y};
}
Vec2 mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

Collider* colliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

int depthOf(const Entity& e) {
    int d = 0;
    for (const Entity* p = e.parent(); p; p = p->parent())
        ++d;
    return d;
}

const char* kindName(ColliderShape::Kind k) {
    switch (k) {
        case ColliderShape::Kind::Box:
            return "BoxCollider";
        case ColliderShape::Kind::Circle:
            return "CircleCollider";
        case ColliderShape::Kind::Polygon:
            return "PolygonCollider";
    }
    return "Collider";
}

float cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

/// Convex hull, counter-clockwise, collinear points dropped (monotone chain).
std::vector<Vec2> convexHull(std::vector<Vec2> p) {
    std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) return p;
    std::vector<Vec2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    h.resize(k - 1);
    return h;
}

float polygonArea(const std::vector<Vec2>& h) {
    float a = 0;
    for (size_t i = 0; i < h.size(); ++i) {
        Vec2 p = h[i], q = h[(i + 1) % h.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return 0.5f * a;
}

/// Where a collider's entity sits in the frame of the body it is a shape of. Composed from the
/// local transforms between the two entities, so it does not jitter as the body moves.
struct ShapeFrame {
    Vec2 pos;
    float angle = 0;  // degrees
    Vec2 scale{1, 1};
    bool operator==(const ShapeFrame&) const = default;
};

ShapeFrame frameIn(const Entity& e, const Entity* bodyEntity) {
    ShapeFrame f;
    Vec3 s = e.lossyScale();
    f.scale = {s.x, s.y};
    if (!bodyEntity || bodyEntity == &e) return f;
    Vec2 p;
    for (const Entity* x = &e; x && x != bodyEntity; x = x->parent()) {
        Vec3 ls = x->localScale();
        Vec3 lp = x->localPosition();
        p = rotate(mul(p, {ls.x, ls.y}), x->localRotation()) + Vec2{lp.x, lp.y};
        f.angle += x->localRotation();
    }
    Vec3 bs = bodyEntity->lossyScale();
    f.pos = mul(p, {bs.x, bs.y});
    return f;
}

/// The Box2D shape of a collider placed by a frame. Empty `error` on success.
struct BuiltShape {
    b2PolygonShape polygon;
    b2CircleShape circle;
    b2Shape* shape = nullptr;
    std::string error;
    std::string warning;
};

void buildGeometry(const ColliderShape& s, const ShapeFrame& f, BuiltShape& out) {
    auto place = [&](Vec2 local) { return f.pos + rotate(mul(local, f.scale), f.angle); };
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            float hx = std::fabs(s.size.x * f.scale.x) * 0.5f;
            float hy = std::fabs(s.size.y * f.scale.y) * 0.5f;
            if (!(hx > 0) || !(hy > 0)) {
                out.error = "size must be positive";
                return;
            }
            out.polygon.SetAsBox(std::max(hx, kMinHalfExtent), std::max(hy, kMinHalfExtent), toB2(place(s.offset)),
                                 degToRad(f.angle));
            out.shape = &out.polygon;
            return;
        }
        case ColliderShape::Kind::Circle: {
            float r = s.radius * std::max(std::fabs(f.scale.x), std::fabs(f.scale.y));
            if (!(r > 0)) {
                out.error = "radius must be positive";
                return;
            }
            out.circle.m_p = toB2(place(s.offset));
            out.circle.m_radius = r;
            out.shape = &out.circle;
            return;
        }
        case ColliderShape::Kind::Polygon: {
            size_t n = s.points.size();
            if (n < 3 || n > static_cast<size_t>(b2_maxPolygonVertices)) {
                out.error = "needs 3 to " + std::to_string(b2_maxPolygonVertices) + " points, has " + std::to_string(n);
                return;
            }
            std::vector<Vec2> placed;
            for (Vec2 p : s.points)
                placed.push_back(place(p + s.offset));
            std::vector<Vec2> hull = convexHull(placed);
            // Box2D welds points closer than half a slop; weld the same way so its hull and ours agree.
            std::vector<Vec2> welded;
            for (Vec2 p : hull)
                if (welded.empty() || (p - welded.back()).sqrLength() > kMinHalfExtent * kMinHalfExtent)
                    welded.push_back(p);
            if (welded.size() > 1 && (welded.front() - welded.back()).sqrLength() <= kMinHalfExtent * kMinHalfExtent)
                welded.pop_back();
            if (welded.size() < 3 || !(polygonArea(welded) > 1e-6f)) {
                out.error = "points enclose no area";
                return;
            }
            if (welded.size() != n) out.warning = "points are not convex; using their convex hull";
            std::vector<b2Vec2> v;
            v.reserve(welded.size());
            for (Vec2 p : welded)
                v.push_back(toB2(p));
            out.polygon.Set(v.data(), static_cast<int32>(v.size()));
            out.shape = &out.polygon;
            return;
        }
    }
}

/// Moves a body as code asks. Box2D leaves sleeping bodies where they are and does not wake
/// what rests on a moved static or kinematic body, so both are woken here.
void teleport(b2Body* b, const Entity& e) {
    Vec3 p = e.position();
    b->SetTransform(b2Vec2(p.x, p.y), degToRad(e.rotation()));
    if (b->GetType() == b2_dynamicBody) {
        b->SetAwake(true);
        return;
    }
    for (b2ContactEdge* ce = b->GetContactList(); ce; ce = ce->next)
        if (ce->other->GetType() == b2_dynamicBody) ce->other->SetAwake(true);
}

}  // namespace

// ---- state ----------------------------------------------------------------------------------

struct PhysicsWorld::Impl : b2ContactFilter, b2ContactListener, b2DestructionListener {
    explicit Impl(PhysicsWorld& o) : owner(o) {
        masks.fill(0xFFFF);
        world.SetContactFilter(this);
        world.SetContactListener(this);
        world.SetDestructionListener(this);
    }

    PhysicsWorld& owner;
    b2World world{b2Vec2(0, -9.81f)};
    std::vector<std::string> layers{"Default"};
    std::array<uint16_t, kMaxLayers> masks{};
    mutable std::unordered_set<std::string> reportedLayers;

    std::vector<Body*> bodies;
    std::vector<Collider*> colliders;
    std::vector<SpringJoint*> joints;
    uint32_t nextColliderId = 1;

    // Open pairs by key; `a` has the smaller id. Ordered maps keep the order of exit events
    // the same from run to run.
    struct Pair {
        Collider* a;
        Collider* b;
        uint64_t seen;
    };
    std::map<uint64_t, Pair> triggerPairs;
    std::map<uint64_t, Pair> touchingPairs;
    uint64_t stamp = 0;

    // How each contact of this step began, seen from `a` (the smaller id).
    struct Contact {
        Vec2 point;
        Vec2 normal;  // from a toward b
        Vec2 velA;
        Vec2 velB;
    };
    std::map<uint64_t, Contact> starts;
    bool inStep = false;

    enum Kind { CollisionEnter, CollisionExit, TriggerEnter, TriggerStay, TriggerExit, kKinds };
    struct Event {
        uint64_t key;
        Collider* a;
        Collider* b;
        Contact contact;
    };
    std::array<std::vector<Event>, kKinds> events;

    // -- Box2D callbacks: they only record; game code runs after the step.
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        // Trigger overlaps are found by our own queries, so sensors need no contacts.
        if (fa->IsSensor() || fb->IsSensor()) return false;
        Collider* a = colliderOf(fa);
        Collider* b = colliderOf(fb);
        return a && b && owner.layersCollide(a->layerIndex_, b->layerIndex_);
    }

    void BeginContact(b2Contact* c) override {
        // Contacts also end outside the step (a body switched off or removed); those exits are
        // reported by the removal itself.
        if (!inStep) return;
        Collider* a = colliderOf(c->GetFixtureA());
        Collider* b = colliderOf(c->GetFixtureB());
        if (!a || !b) return;
        starts[pairKey(a->id_, b->id_)] = describe(c);
    }

    void SayGoodbye(b2Joint* j) override {
        if (auto* s = reinterpret_cast<SpringJoint*>(j->GetUserData().pointer)) {
            s->joint_ = nullptr;
            s->bodyA_ = s->bodyB_ = nullptr;
        }
    }
    void SayGoodbye(b2Fixture* f) override {
        if (Collider* c = colliderOf(f); c && c->fixture_ == f) c->fixture_ = nullptr;
    }

    static Contact describe(b2Contact* c) {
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

    static Vec2 velocityOf(const Collider& c) {
        if (!c.fixture_) return {};
        return fromB2(c.fixture_->GetBody()->GetLinearVelocity());
    }

    void resolveLayer(Collider& c) const {
        c.layerName_ = c.entity().layer();
        int i = owner.layerIndex(c.layerName_);
        if (i < 0) {
            if (reportedLayers.insert(c.layerName_).second)
                debugLog::line("physics: unknown layer \"" + c.layerName_ + "\" (entity \"" + c.entity().name() +
                               "\"), treated as Default");
            i = 0;
        }
        c.layerIndex_ = i;
    }

    static Body* nearestBody(const Collider& c) {
        for (Entity* e = &c.entity(); e; e = e->parent())
            if (Body* b = e->get<Body>(); b && b->body_) return b;
        return nullptr;
    }

    // Removes the collider's Box2D objects; its open pairs stay (a rebuild keeps them).
    void destroyShape(Collider& c) {
        if (c.ownBody_) {
            world.DestroyBody(c.ownBody_);  // takes the fixture with it
        } else if (c.fixture_ && c.body_ && c.body_->body_) {
            c.body_->body_->DestroyFixture(c.fixture_);
            c.body_->resetMass();
        }
        c.ownBody_ = nullptr;
        c.fixture_ = nullptr;
        c.body_ = nullptr;
    }

    void buildShape(Collider& c, bool report) {
        Entity& e = c.entity();
        Body* body = nearestBody(c);
        ShapeFrame frame = frameIn(e, body ? &body->entity() : nullptr);
        c.built_ = c.shape();
        c.builtTrigger_ = c.isTrigger;
        c.builtPos_ = frame.pos;
        c.builtAngle_ = frame.angle;
        c.builtScale_ = frame.scale;
        c.shapeChecked_ = report;
        resolveLayer(c);

        BuiltShape geo;
        buildGeometry(c.built_, frame, geo);
        std::string where = std::string(kindName(c.built_.kind)) + " on \"" + e.name() + "\": ";
        if (!geo.shape) {
            if (report) debugLog::line("physics: " + where + geo.error + "; it is left out of the world");
            return;
        }
        if (report && !geo.warning.empty()) debugLog::line("physics: " + where + geo.warning);

        b2Body* target;
        if (body) {
            target = body->body_;
        } else {
            b2BodyDef def;
            def.type = b2_staticBody;
            Vec3 p = e.position();
            def.position.Set(p.x, p.y);
            def.angle = degToRad(e.rotation());
            c.ownBody_ = world.CreateBody(&def);
            c.syncedVersion_ = e.transformVersion();
            target = c.ownBody_;
        }
        b2FixtureDef fd;
        fd.shape = geo.shape;
        fd.isSensor = c.isTrigger;
        // Triggers carry no mass, so a body's inertia comes from its solid shapes.
        fd.density = c.isTrigger ? 0.0f : 1.0f;
        fd.friction = kFriction;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        c.fixture_ = target->CreateFixture(&fd);
        c.body_ = body;
        if (body) body->resetMass();
    }

    // Ends every open pair of `c`; returns the far sides with the kind of pair.
    struct Survivor {
        Collider* other;
        bool trigger;
        Vec2 velOther;
    };
    std::vector<Survivor> dropPairs(Collider& c) {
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

    // Runs `fn` on every active, enabled behaviour that hears of events on collider `self`:
    // those on its entity, and on its body's entity when that is another one.
    template <class F>
    static void deliver(Collider& self, F&& fn) {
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

    static Collision collisionFor(Collider& self, Collider& other, Vec2 point, Vec2 normal, Vec2 velSelf,
                                  Vec2 velOther) {
        Collision c;
        c.other = &other.entity();
        c.otherCollider = &other;
        c.collider = &self;
        c.point = point;
        c.normal = normal;
        c.relativeVelocity = velOther - velSelf;
        return c;
    }

    bool stillOpen(const std::map<uint64_t, Pair>& pairs, const Event& ev) const {
        auto it = pairs.find(ev.key);
        return it != pairs.end() && it->second.a == ev.a && it->second.b == ev.b && !ev.a->entity().isDestroyed() &&
               !ev.b->entity().isDestroyed();
    }

    void deliverEvent(int kind, const Event& ev) {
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
                    Collision col =
                        collisionFor(self, other, k.point, side == 0 ? -k.normal : k.normal, velSelf, velOther);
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

    // Exits of pairs ended by a collider leaving the world.
    struct RemovalExit {
        Collider* survivor;
        Collider* gone;
        bool trigger;
        Vec2 velSurvivor;
        Vec2 velGone;
    };
    std::vector<RemovalExit> removalExits;
    int dispatchDepth = 0;

    void flushRemovalExits() {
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

    // -- the phases of a step

    void syncBodiesFromEntities() {
        for (Body* b : bodies) {
            if (!b->body_) continue;
            Entity& e = b->entity();
            if (!e.activeInHierarchy()) continue;
            b->applySettings();
            if (e.transformVersion() != b->syncedVersion_ || e.parent() != b->syncedParent_) {
                teleport(b->body_, e);
                b->syncedVersion_ = e.transformVersion();
                b->syncedParent_ = e.parent();
            }
        }
    }

    void syncCollider(Collider& c) {
        if (!c.wanted_) return;
        Entity& e = c.entity();
        Body* body = nearestBody(c);
        bool rebuild = body != c.body_ && (c.fixture_ || body);
        if (!rebuild && c.isTrigger != c.builtTrigger_) rebuild = true;
        if (!rebuild && !(c.shape() == c.built_)) rebuild = true;
        if (!rebuild) {
            ShapeFrame now = frameIn(e, body ? &body->entity() : nullptr);
            ShapeFrame built{c.builtPos_, c.builtAngle_, c.builtScale_};
            rebuild = !(now == built);
        }
        if (!rebuild && !c.shapeChecked_) {
            // Built silently when it was switched on (fields may have been filled in just
            // after); an invalid shape is reported once, here.
            if (c.fixture_) {
                c.shapeChecked_ = true;
                BuiltShape geo;
                buildGeometry(c.built_, {c.builtPos_, c.builtAngle_, c.builtScale_}, geo);
                if (!geo.warning.empty())
                    debugLog::line("physics: " + std::string(kindName(c.built_.kind)) + " on \"" + e.name() +
                                   "\": " + geo.warning);
            } else {
                rebuild = true;
            }
        }
        if (rebuild) {
            destroyShape(c);
            buildShape(c, true);
            return;
        }
        if (c.layerName_ != e.layer()) {
            resolveLayer(c);
            if (c.fixture_) c.fixture_->Refilter();
        }
        if (c.ownBody_ && e.transformVersion() != c.syncedVersion_) {
            teleport(c.ownBody_, e);
            c.syncedVersion_ = e.transformVersion();
        }
    }

    void syncEntitiesFromBodies() {
        std::vector<std::pair<int, Body*>> moving;
        for (Body* b : bodies)
            if (b->body_ && b->body_->IsEnabled() && b->body_->GetType() != b2_staticBody)
                moving.push_back({depthOf(b->entity()), b});
        // Parents first: writing a parent moves its children's entities, which their own write
        // then corrects.
        std::stable_sort(moving.begin(), moving.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (auto& [depth, b] : moving) {
            (void)depth;
            Entity& e = b->entity();
            const b2Vec2& p = b->body_->GetPosition();
            float angle = b->body_->GetAngle();
            bool moved = p.x != b->preX_ || p.y != b->preY_;
            bool turned = angle != b->preAngle_;
            bool carried = e.transformVersion() != b->syncedVersion_;
            bool dynamic = b->body_->GetType() == b2_dynamicBody;
            // A kinematic body is written back only when its velocity moved it; otherwise its
            // entity leads (a code-moved parent carries it at the next step).
            if (!dynamic && !moved && !turned) continue;
            if (moved || turned || carried) {
                float z = e.position().z;
                e.setPosition({p.x, p.y, z});
                if (turned || carried) e.setRotation(radToDeg(angle));
            }
            b->syncedVersion_ = e.transformVersion();
            b->syncedParent_ = e.parent();
        }
    }

    void collectContacts() {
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

    struct Query : b2QueryCallback {
        std::vector<b2Fixture*> found;
        bool ReportFixture(b2Fixture* f) override {
            found.push_back(f);
            return true;
        }
    };

    void collectTriggers() {
        ++stamp;
        Query q;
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
                if (!b2TestOverlap(ft->GetShape(), 0, fo->GetShape(), 0, bt->GetTransform(),
                                   fo->GetBody()->GetTransform()))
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

    static std::vector<Collider*> sortedById(std::vector<Collider*> v) {
        std::sort(v.begin(), v.end(), [](const Collider* a, const Collider* b) { return a->id_ < b->id_; });
        return v;
    }

    void dispatch() {
        for (int kind = 0; kind < kKinds; ++kind) {
            std::vector<Event> list;
            list.swap(events[kind]);
            for (const Event& ev : list)
                deliverEvent(kind, ev);
        }
    }
};

// ---- world ----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    // Components may outlive the world (a test tearing down in another order): they forget
    // their Box2D objects, which go with the b2World.
    for (Body* b : impl_->bodies) {
        b->body_ = nullptr;
        b->world_ = nullptr;
    }
    for (Collider* c : impl_->colliders) {
        c->fixture_ = nullptr;
        c->ownBody_ = nullptr;
        c->body_ = nullptr;
        c->world_ = nullptr;
    }
    for (SpringJoint* j : impl_->joints) {
        j->joint_ = nullptr;
        j->bodyA_ = j->bodyB_ = nullptr;
        j->world_ = nullptr;
    }
}

Vec2 PhysicsWorld::gravity() const {
    return fromB2(impl_->world.GetGravity());
}
void PhysicsWorld::setGravity(Vec2 g) {
    impl_->world.SetGravity(toB2(g));
}

void PhysicsWorld::setLayers(std::vector<std::string> names,
                             std::vector<std::pair<std::string, std::string>> ignoredPairs) {
    Impl& m = *impl_;
    m.layers = {"Default"};
    for (auto& n : names) {
        if (std::find(m.layers.begin(), m.layers.end(), n) != m.layers.end()) continue;
        if (m.layers.size() == static_cast<size_t>(kMaxLayers)) {
            debugLog::line("physics: more than " + std::to_string(kMaxLayers) + " layers; \"" + n + "\" is left out");
            continue;
        }
        m.layers.push_back(std::move(n));
    }
    m.masks.fill(0xFFFF);
    for (auto& [x, y] : ignoredPairs) {
        int a = layerIndex(x);
        int b = layerIndex(y);
        if (a < 0 || b < 0) {
            debugLog::line("physics: ignored layer pair names an unknown layer: \"" + x + "\", \"" + y + "\"");
            continue;
        }
        m.masks[a] = static_cast<uint16_t>(m.masks[a] & ~(1u << b));
        m.masks[b] = static_cast<uint16_t>(m.masks[b] & ~(1u << a));
    }
    m.reportedLayers.clear();
    for (Collider* c : m.colliders) {
        m.resolveLayer(*c);
        if (c->fixture_) c->fixture_->Refilter();
    }
}

const std::vector<std::string>& PhysicsWorld::layerNames() const {
    return impl_->layers;
}

int PhysicsWorld::layerIndex(std::string_view name) const {
    const auto& l = impl_->layers;
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i] == name) return static_cast<int>(i);
    return -1;
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) return false;
    return (impl_->masks[a] >> b) & 1u;
}

void PhysicsWorld::step(Scene&) {
    Impl& m = *impl_;
    m.syncBodiesFromEntities();
    // Index loops: a rebuild never adds or removes list entries, but be safe against it.
    for (size_t i = 0; i < m.colliders.size(); ++i)
        m.syncCollider(*m.colliders[i]);
    for (size_t i = 0; i < m.joints.size(); ++i)
        syncJoint(*m.joints[i]);
    // Rebuilt shapes may have moved a body's mass centre; record the pose the step starts from.
    for (Body* b : m.bodies)
        if (b->body_) {
            const b2Vec2& p = b->body_->GetPosition();
            b->preX_ = p.x;
            b->preY_ = p.y;
            b->preAngle_ = b->body_->GetAngle();
        }

    m.inStep = true;
    m.world.Step(FrameTime::kFixedStep, kVelocityIterations, kPositionIterations);
    m.inStep = false;

    m.syncEntitiesFromBodies();
    m.collectContacts();
    m.collectTriggers();
    m.dispatch();
}

// ---- queries --------------------------------------------------------------------------------

std::optional<RayHit> PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float length, std::string_view layer) const {
    int li = layerIndex(layer);
    if (li < 0) {
        if (impl_->reportedLayers.insert(std::string(layer)).second)
            debugLog::line("physics: ray cast on unknown layer \"" + std::string(layer) + "\" hits nothing");
        return std::nullopt;
    }
    Vec2 dir = direction.normalized();
    if (!(length > 0) || dir.sqrLength() == 0) return std::nullopt;

    struct Cast : b2RayCastCallback {
        int layer = 0;
        b2Fixture* hit = nullptr;
        b2Vec2 point{0, 0}, normal{0, 0};
        float fraction = 1;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
            Collider* c = colliderOf(f);
            if (f->IsSensor() || !c || c->layerIndex_ != layer) return -1;
            hit = f;
            point = p;
            normal = n;
            fraction = fr;
            return fr;  // clip: only nearer hits are reported from now on
        }
    } cast;
    cast.layer = li;
    impl_->world.RayCast(&cast, toB2(origin), toB2(origin + dir * length));
    if (!cast.hit) return std::nullopt;
    RayHit h;
    h.collider = colliderOf(cast.hit);
    h.entity = &h.collider->entity();
    h.point = fromB2(cast.point);
    h.normal = fromB2(cast.normal);
    h.distance = cast.fraction * length;
    return h;
}

std::vector<Collider*> PhysicsWorld::overlapPoint(Vec2 p) const {
    Impl::Query q;
    b2AABB box;
    box.lowerBound.Set(p.x - 1e-4f, p.y - 1e-4f);
    box.upperBound.Set(p.x + 1e-4f, p.y + 1e-4f);
    impl_->world.QueryAABB(&q, box);
    std::vector<Collider*> out;
    for (b2Fixture* f : q.found)
        if (Collider* c = colliderOf(f); c && f->TestPoint(toB2(p))) out.push_back(c);
    return Impl::sortedById(std::move(out));
}

std::vector<Collider*> PhysicsWorld::overlapBox(Vec2 center, Vec2 size, float angleDegrees,
                                                std::string_view layer) const {
    int li = -1;
    if (!layer.empty()) {
        li = layerIndex(layer);
        if (li < 0) return {};
    }
    b2PolygonShape box;
    box.SetAsBox(std::max(std::fabs(size.x) * 0.5f, kMinHalfExtent), std::max(std::fabs(size.y) * 0.5f, kMinHalfExtent),
                 toB2(center), degToRad(angleDegrees));
    b2Transform xf;
    xf.SetIdentity();
    b2AABB aabb;
    box.ComputeAABB(&aabb, xf, 0);
    Impl::Query q;
    impl_->world.QueryAABB(&q, aabb);
    std::vector<Collider*> out;
    for (b2Fixture* f : q.found) {
        Collider* c = colliderOf(f);
        if (!c || (li >= 0 && c->layerIndex_ != li)) continue;
        if (b2TestOverlap(&box, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform())) out.push_back(c);
    }
    return Impl::sortedById(std::move(out));
}

// ---- components -----------------------------------------------------------------------------

void PhysicsWorld::addBody(Body& b) {
    Impl& m = *impl_;
    Entity& e = b.entity();
    b2BodyDef def;
    def.type = b.bodyType == BodyType::Dynamic     ? b2_dynamicBody
               : b.bodyType == BodyType::Kinematic ? b2_kinematicBody
                                                   : b2_staticBody;
    Vec3 p = e.position();
    def.position.Set(p.x, p.y);
    def.angle = degToRad(e.rotation());
    def.gravityScale = b.gravityScale;
    def.fixedRotation = b.fixedRotation;
    def.linearDamping = b.linearDamping;
    def.linearVelocity = toB2(b.pendingVelocity_);
    def.angularVelocity = degToRad(b.pendingAngular_);
    // Switched on by onEnable: an entity created inactive keeps a sleeping, disabled body.
    def.enabled = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
    b.body_ = m.world.CreateBody(&def);
    b.syncedVersion_ = e.transformVersion();
    b.syncedParent_ = e.parent();
    b.appliedMass_ = -1;
    b.resetMass();
    m.bodies.push_back(&b);
    // Colliders already in the world that now have this body as their nearest one move onto it.
    for (Collider* c : m.colliders)
        if (c->wanted_ && c->body_ != &b && Impl::nearestBody(*c) == &b) {
            m.destroyShape(*c);
            m.buildShape(*c, false);
        }
}

void PhysicsWorld::removeBody(Body& b, bool reattachColliders) {
    Impl& m = *impl_;
    for (SpringJoint* j : m.joints)
        if (j->joint_ && (j->bodyA_ == &b || j->bodyB_ == &b)) {
            m.world.DestroyJoint(j->joint_);
            j->joint_ = nullptr;
            j->bodyA_ = j->bodyB_ = nullptr;
        }
    std::vector<Collider*> orphans;
    for (Collider* c : m.colliders)
        if (c->body_ == &b) {
            detach(*c, false);
            orphans.push_back(c);
        }
    if (b.body_) m.world.DestroyBody(b.body_);
    b.body_ = nullptr;
    std::erase(m.bodies, &b);
    if (reattachColliders)
        for (Collider* c : orphans)
            if (c->wanted_ && c->entity().activeInHierarchy() && !c->entity().isDestroyed()) attach(*c, true);
}

void PhysicsWorld::addCollider(Collider& c) {
    c.id_ = impl_->nextColliderId++;
    impl_->colliders.push_back(&c);
}

void PhysicsWorld::removeCollider(Collider& c, bool notify) {
    c.wanted_ = false;
    detach(c, notify);
    std::erase(impl_->colliders, &c);
}

void PhysicsWorld::attach(Collider& c, bool reportErrors) {
    impl_->destroyShape(c);
    impl_->buildShape(c, reportErrors);
}

void PhysicsWorld::detach(Collider& c, bool notify) {
    Impl& m = *impl_;
    Vec2 velSelf = Impl::velocityOf(c);
    std::vector<Impl::Survivor> survivors = m.dropPairs(c);
    m.destroyShape(c);
    if (!notify) return;
    for (auto& s : survivors)
        m.removalExits.push_back({s.other, &c, s.trigger, s.velOther, velSelf});
    // Outside event dispatch the survivors hear of it now; inside, once the current event has
    // reached all of its listeners.
    if (m.dispatchDepth == 0) m.flushRemovalExits();
}

void PhysicsWorld::addJoint(SpringJoint& j) {
    impl_->joints.push_back(&j);
}

void PhysicsWorld::removeJoint(SpringJoint& j) {
    if (j.joint_) impl_->world.DestroyJoint(j.joint_);
    j.joint_ = nullptr;
    j.bodyA_ = j.bodyB_ = nullptr;
    std::erase(impl_->joints, &j);
}

void PhysicsWorld::syncJoint(SpringJoint& j) {
    Impl& m = *impl_;
    Body* a = j.entity().get<Body>();
    Body* b = j.connectedBody.get();
    bool want = j.enabled_ && j.entity().activeInHierarchy() && a && a->body_ && b && b->body_ && a != b;
    if (j.joint_ && (!want || a != j.bodyA_ || b != j.bodyB_ || !(j.anchor == j.madeAnchor_) ||
                     !(j.connectedAnchor == j.madeConnectedAnchor_))) {
        m.world.DestroyJoint(j.joint_);
        j.joint_ = nullptr;
        j.bodyA_ = j.bodyB_ = nullptr;
    }
    if (!want) return;
    if (!j.joint_) {
        if (j.autoDistance && !j.distanceTaken_) {
            b2Vec2 wa = a->body_->GetWorldPoint(toB2(j.anchor));
            b2Vec2 wb = b->body_->GetWorldPoint(toB2(j.connectedAnchor));
            j.distance = b2Distance(wa, wb);
            j.distanceTaken_ = true;
        }
        b2DistanceJointDef def;
        def.bodyA = a->body_;
        def.bodyB = b->body_;
        def.localAnchorA = toB2(j.anchor);
        def.localAnchorB = toB2(j.connectedAnchor);
        def.length = j.distance;
        def.minLength = 0;
        def.maxLength = kSpringMaxLength;
        def.collideConnected = false;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&j);
        j.joint_ = m.world.CreateJoint(&def);
        j.bodyA_ = a;
        j.bodyB_ = b;
        j.madeAnchor_ = j.anchor;
        j.madeConnectedAnchor_ = j.connectedAnchor;
        a->body_->SetAwake(true);
        b->body_->SetAwake(true);
    }
    auto* dj = static_cast<b2DistanceJoint*>(j.joint_);
    dj->SetLength(j.distance);
    // Stiffness depends on the masses, which change when a body switches between dynamic and
    // kinematic (the held slingshot ball), so it is worked out again every step.
    float stiffness = 0, damping = 0;
    b2LinearStiffness(stiffness, damping, j.frequency_, j.dampingRatio, a->body_, b->body_);
    dj->SetStiffness(stiffness);
    dj->SetDamping(damping);
}

}  // namespace lh
