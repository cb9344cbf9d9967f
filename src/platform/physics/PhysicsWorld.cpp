#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSnapshot.h"
#include "platform/physics/SpringJoint.h"
#include "platform/physics/detail/Box2dSupport.h"
#include "platform/physics/detail/ContactTracker.h"
#include "platform/physics/detail/ShapeBuilder.h"
#include "platform/scene/Entity.h"
#include "platform/time/FrameTime.h"

namespace lh {

namespace {

// The spring has no upper limit in practice. The limit stays finite because the solver turns
// the gap to it into a velocity bias, and an infinite bias times a zero mass is not a number.
constexpr float kSpringMaxLength = 1.0e4f;

int depthOf(const Entity& e) {
    int d = 0;
    for (const Entity* p = e.parent(); p; p = p->parent())
        ++d;
    return d;
}

}  // namespace

// ---- state ----------------------------------------------------------------------------------

struct PhysicsWorld::Impl : b2ContactFilter, b2DestructionListener {
    explicit Impl(PhysicsWorld& o) : owner(o), shapes(o, world, reportedLayers, contacts), contacts(masks) {
        masks.fill(0xFFFF);
        world.SetContactFilter(this);
        world.SetContactListener(&contacts);
        world.SetDestructionListener(this);
    }

    PhysicsWorld& owner;
    b2World world{b2Vec2(0, -9.81f)};
    std::vector<std::string> layers{"Default"};
    std::array<uint16_t, kMaxLayers> masks{};
    mutable std::unordered_set<std::string> reportedLayers;

    // Every body and collider that joined the world, whether switched on or off ...
    std::vector<Body*> bodies;
    std::vector<Collider*> colliders;
    // ... and those a step walks: bodies of active entities by when they joined, colliders that
    // want their shape in the world by id. Both keep the order of the full lists, so fixtures are
    // rebuilt and bodies written in the same order as ever.
    std::vector<Body*> liveBodies;
    std::vector<Collider*> liveColliders;
    // Bodies switched off since the last step: they leave the Box2D world at its start.
    std::vector<Body*> parking;
    std::vector<SpringJoint*> joints;
    uint32_t nextColliderId = 1;
    uint64_t nextBodyOrder = 1;
    // A body came or went: colliders look for their nearest body again at the next step.
    bool bodiesChanged = true;
    std::vector<std::pair<int, Body*>> moving;
    uint64_t codeMoves = 0;  // teleports of bodies, those of stand-alone shapes counted by `shapes`

    ShapeBuilder shapes;
    ContactTracker contacts;

    // -- Box2D callbacks
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        // Trigger overlaps are found by our own queries, so sensors need no contacts.
        if (fa->IsSensor() || fb->IsSensor()) return false;
        Collider* a = colliderOf(fa);
        Collider* b = colliderOf(fb);
        return a && b && owner.layersCollide(a->layerIndex_, b->layerIndex_);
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

    // -- the lists a step walks

    void setLive(Collider& c, bool live) {
        if (c.live_ == live) return;
        c.live_ = live;
        auto at = std::lower_bound(liveColliders.begin(), liveColliders.end(), c.id_,
                                   [](const Collider* x, uint32_t id) { return x->id_ < id; });
        if (live)
            liveColliders.insert(at, &c);
        else if (at != liveColliders.end() && *at == &c)
            liveColliders.erase(at);
    }

    void setLive(Body& b, bool live) {
        if (b.live_ == live) return;
        b.live_ = live;
        auto at = std::lower_bound(liveBodies.begin(), liveBodies.end(), b.order_,
                                   [](const Body* x, uint64_t order) { return x->order_ < order; });
        if (live)
            liveBodies.insert(at, &b);
        else if (at != liveBodies.end() && *at == &b)
            liveBodies.erase(at);
    }

    void markShapesDirty(Body& b) {
        for (Collider* c : b.shapes_)
            contacts.markDirty(*c);
    }

    void destroyJointsOf(const Body& b) {
        for (SpringJoint* j : joints)
            if (j->joint_ && (j->bodyA_ == &b || j->bodyB_ == &b)) {
                world.DestroyJoint(j->joint_);
                j->joint_ = nullptr;
                j->bodyA_ = j->bodyB_ = nullptr;
            }
    }

    b2Body* createBody(Body& b) {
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
        b.body_ = world.CreateBody(&def);
        b.syncedVersion_ = e.transformVersion();
        b.syncedParent_ = e.parent();
        b.appliedMass_ = -1;
        b.resetMass();
        bodiesChanged = true;
        // Colliders already in the world that now have this body as their nearest one move onto it.
        // Only those on the body's entity or under it can: the rest are passed over by a walk up
        // their parents, without asking each level for its body.
        const Entity* owner = &b.entity();
        for (size_t i = 0; i < liveColliders.size(); ++i) {
            Collider* c = liveColliders[i];
            if (!c->wanted_ || c->body_ == &b) continue;
            bool under = false;
            for (const Entity* x = &c->entity(); x && !under; x = x->parent())
                under = x == owner;
            if (under && ShapeBuilder::nearestBody(*c) == &b) {
                shapes.destroyShape(*c);
                shapes.buildShape(*c, false);
            }
        }
        return b.body_;
    }

    // A body switched off for a whole step leaves the Box2D world, which would otherwise walk
    // it every step; it keeps its velocities and comes back when switched on.
    void parkBodies() {
        std::vector<Body*> due;
        due.swap(parking);
        for (Body* b : due) {
            if (!b->parkPending_) continue;
            b->parkPending_ = false;
            if (!b->body_ || b->entity().activeInHierarchy()) continue;
            b->pendingVelocity_ = fromB2(b->body_->GetLinearVelocity());
            b->pendingAngular_ = radToDeg(b->body_->GetAngularVelocity());
            b->parkedAwake_ = b->body_->IsAwake();
            destroyJointsOf(*b);
            // Its shapes went with their entities; any left still leave quietly.
            std::vector<Collider*> left = b->shapes_;
            for (Collider* c : left)
                owner.detach(*c, false);
            world.DestroyBody(b->body_);
            b->body_ = nullptr;
            b->parked_ = true;
            bodiesChanged = true;
        }
    }

    // -- the phases of a step

    void syncBodiesFromEntities() {
        const size_t n = liveBodies.size();
        for (size_t i = 0; i < n; ++i) {
            Body* b = liveBodies[i];
            if (i + 2 * kFetchAhead < n) __builtin_prefetch(liveBodies[i + 2 * kFetchAhead]);
            if (i + kFetchAhead < n) fetchEntity(liveBodies[i + kFetchAhead]->entity());
            if (!b->body_) continue;
            Entity& e = b->entity();
            if (!e.activeInHierarchy()) continue;
            b->applySettings();
            if (e.transformVersion() != b->syncedVersion_ || e.parent() != b->syncedParent_) {
                teleport(b->body_, e);
                ++codeMoves;
                b->syncedVersion_ = e.transformVersion();
                b->syncedParent_ = e.parent();
                markShapesDirty(*b);
            }
        }
    }

    void syncEntitiesFromBodies() {
        moving.clear();
        for (Body* b : liveBodies)
            if (b->body_ && b->body_->IsEnabled() && b->body_->GetType() != b2_staticBody)
                moving.push_back({depthOf(b->entity()), b});
        // Parents first: writing a parent moves its children's entities, which their own write
        // then corrects.
        // A stable insertion sort: a handful of bodies, nearly always in order already, and no
        // buffer to allocate each step as std::stable_sort would.
        for (size_t i = 1; i < moving.size(); ++i)
            for (size_t k = i; k > 0 && moving[k].first < moving[k - 1].first; --k)
                std::swap(moving[k], moving[k - 1]);
        for (auto& [depth, b] : moving) {
            (void)depth;
            Entity& e = b->entity();
            const b2Vec2& p = b->body_->GetPosition();
            float angle = b->body_->GetAngle();
            bool moved = p.x != b->preX_ || p.y != b->preY_;
            bool turned = angle != b->preAngle_;
            bool carried = e.transformVersion() != b->syncedVersion_;
            bool dynamic = b->body_->GetType() == b2_dynamicBody;
            if (moved || turned) markShapesDirty(*b);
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

    static std::vector<Collider*> sortedById(std::vector<Collider*> v) {
        std::sort(v.begin(), v.end(), [](const Collider* a, const Collider* b) { return a->id_ < b->id_; });
        return v;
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
        c->adrift_ = false;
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
        m.shapes.resolveLayer(*c);
        m.contacts.countShape(*c);
        if (c->fixture_) c->fixture_->Refilter();
        if (c->fixture_) m.contacts.markDirty(*c);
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
    // Benchmarks time each part; the game's own steps read no clock.
    if (timingLibraryStep_)
        runStep<true>();
    else
        runStep<false>();
}

template <bool kTimed>
void PhysicsWorld::runStep() {
    Impl& m = *impl_;
    using Clock = std::chrono::steady_clock;
    Clock::time_point mark;
    if constexpr (kTimed) mark = Clock::now();
    auto part = [&](double& into) {
        if constexpr (kTimed) {
            const Clock::time_point now = Clock::now();
            into = std::chrono::duration<double, std::micro>(now - mark).count();
            mark = now;
        } else {
            (void)into;
        }
    };

    if (!m.parking.empty()) m.parkBodies();
    m.syncBodiesFromEntities();
    part(lastStepParts_.bodies);
    const bool bodiesChanged = m.bodiesChanged;
    m.bodiesChanged = false;
    m.shapes.syncLive(m.liveColliders, bodiesChanged);
    for (size_t i = 0; i < m.joints.size(); ++i)
        syncJoint(*m.joints[i]);
    // Rebuilt shapes may have moved a body's mass centre; record the pose the step starts from.
    for (Body* b : m.liveBodies)
        if (b->body_ && b->body_->GetType() != b2_staticBody) {
            const b2Vec2& p = b->body_->GetPosition();
            b->preX_ = p.x;
            b->preY_ = p.y;
            b->preAngle_ = b->body_->GetAngle();
        }
    part(lastStepParts_.shapes);

    m.contacts.inStep = true;
    m.world.Step(FrameTime::kFixedStep, kVelocityIterations, kPositionIterations);
    m.contacts.inStep = false;
    part(lastStepParts_.library);

    m.syncEntitiesFromBodies();
    part(lastStepParts_.entities);
    m.contacts.collectContacts(m.world);
    m.contacts.collectTriggers(m.world);
    part(lastStepParts_.pairs);
    m.contacts.dispatch();
    part(lastStepParts_.events);
}

PhysicsWorld::Counts PhysicsWorld::counts() const {
    const Impl& m = *impl_;
    Counts c;
    c.box2dBodies = static_cast<size_t>(m.world.GetBodyCount());
    c.liveBodies = m.liveBodies.size();
    c.liveColliders = m.liveColliders.size();
    c.colliders = m.colliders.size();
    c.triggerPairs = m.contacts.openTriggerPairs();
    c.overlapTests = m.contacts.overlapTests;
    c.codeMoves = m.codeMoves + m.shapes.codeMoves;
    return c;
}

PhysicsSnapshot PhysicsWorld::snapshot() const {
    return snapshotOf(impl_->world, impl_->masks, [](const b2Fixture& f) {
        const Collider* c = colliderOf(const_cast<b2Fixture*>(&f));
        return c ? c->layerIndex_ : 0;
    });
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
    FixtureQuery q;
    b2AABB box;
    box.lowerBound.Set(p.x - 1e-4f, p.y - 1e-4f);
    box.upperBound.Set(p.x + 1e-4f, p.y + 1e-4f);
    impl_->world.QueryAABB(&q, box);
    impl_->contacts.searchAdrift(box, q.found);
    std::vector<Collider*> out;
    for (b2Fixture* f : q.found)
        if (Collider* c = colliderOf(f);
            c && f->GetShape()->TestPoint(ContactTracker::placementOf(*c), toB2(p)))
            out.push_back(c);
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
    FixtureQuery q;
    impl_->world.QueryAABB(&q, aabb);
    impl_->contacts.searchAdrift(aabb, q.found);
    std::vector<Collider*> out;
    for (b2Fixture* f : q.found) {
        Collider* c = colliderOf(f);
        if (!c || (li >= 0 && c->layerIndex_ != li)) continue;
        if (b2TestOverlap(&box, 0, f->GetShape(), 0, xf, ContactTracker::placementOf(*c))) out.push_back(c);
    }
    return Impl::sortedById(std::move(out));
}

// ---- components -----------------------------------------------------------------------------

void PhysicsWorld::addBody(Body& b) {
    Impl& m = *impl_;
    b.order_ = m.nextBodyOrder++;
    m.bodies.push_back(&b);
    m.createBody(b);
}

void PhysicsWorld::bodyEnabled(Body& b) {
    b.parkPending_ = false;
    impl_->setLive(b, true);
    impl_->markShapesDirty(b);
}

void PhysicsWorld::bodyDisabled(Body& b) {
    Impl& m = *impl_;
    m.setLive(b, false);
    if (!b.parkPending_) {
        b.parkPending_ = true;
        m.parking.push_back(&b);
    }
}

void PhysicsWorld::unparkBody(Body& b) {
    b.parked_ = false;
    impl_->createBody(b);
    if (b.body_) b.body_->SetAwake(b.parkedAwake_);
}

void PhysicsWorld::bodyMoved(Body& b) {
    ++impl_->codeMoves;
    impl_->markShapesDirty(b);
}

void PhysicsWorld::removeBody(Body& b, bool reattachColliders) {
    Impl& m = *impl_;
    m.destroyJointsOf(b);
    // In the order they joined the world, as they are rebuilt below.
    std::vector<Collider*> orphans = b.shapes_;
    std::sort(orphans.begin(), orphans.end(), [](const Collider* x, const Collider* y) { return x->id_ < y->id_; });
    for (Collider* c : orphans)
        detach(*c, false);
    if (b.body_) m.world.DestroyBody(b.body_);
    b.body_ = nullptr;
    b.parked_ = false;
    b.parkPending_ = false;
    m.setLive(b, false);
    std::erase(m.bodies, &b);
    std::erase(m.parking, &b);
    m.bodiesChanged = true;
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
    impl_->contacts.forget(c);
    std::erase(impl_->colliders, &c);
}

void PhysicsWorld::attach(Collider& c, bool reportErrors) {
    impl_->shapes.destroyShape(c);
    impl_->shapes.buildShape(c, reportErrors);
    impl_->setLive(c, c.wanted_);
}

void PhysicsWorld::detach(Collider& c, bool notify) {
    Impl& m = *impl_;
    Vec2 velSelf = ContactTracker::velocityOf(c);
    std::vector<ContactTracker::Survivor> survivors = m.contacts.dropPairs(c);
    m.shapes.destroyShape(c);
    m.setLive(c, c.wanted_);
    if (!notify) return;
    m.contacts.reportRemoval(c, survivors, velSelf);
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
    // The joint's own body: the one its entity had when last looked for, while that is still
    // this entity's body in the world.
    Body* a = j.ownBody_;
    if (!a || !a->live_ || &a->entity() != &j.entity()) a = j.ownBody_ = j.entity().get<Body>();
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
