/*
 * Copies the state of a b2World into plain data and builds a second, bare b2World from such data.
 * snapshotOf walks the enabled bodies and then the distance joints, which refer to bodies by their
 * position in that walk. The BarePhysicsWorld constructor keeps the same order, bodies before
 * springs, so an index finds a body already made. Impl holds the rebuilt world and is also its
 * contact filter.
 */
#include "platform/physics/PhysicsSnapshot.h"

#include "platform/physics/detail/Box2dSupport.h"
#include "platform/time/FrameTime.h"

namespace lh {

namespace {

b2BodyType toB2(PhysicsSnapshot::BodyKind k) {
    switch (k) {
        case PhysicsSnapshot::BodyKind::Dynamic:
            return b2_dynamicBody;
        case PhysicsSnapshot::BodyKind::Kinematic:
            return b2_kinematicBody;
        case PhysicsSnapshot::BodyKind::Static:
            return b2_staticBody;
    }
    // Reached only by a value outside the enumerators, which falls back to a static body.
    return b2_staticBody;
}

PhysicsSnapshot::BodyKind kindOf(b2BodyType t) {
    switch (t) {
        case b2_dynamicBody:
            return PhysicsSnapshot::BodyKind::Dynamic;
        case b2_kinematicBody:
            return PhysicsSnapshot::BodyKind::Kinematic;
        default:
            return PhysicsSnapshot::BodyKind::Static;
    }
}

}  // namespace

size_t PhysicsSnapshot::shapeCount() const {
    size_t n = 0;
    for (const BodyState& b : bodies)
        n += b.shapes.size();
    return n;
}

PhysicsSnapshot snapshotOf(b2World& world, const std::array<uint16_t, 16>& masks, int (*layerOf)(const b2Fixture&)) {
    PhysicsSnapshot s;
    s.gravity = fromB2(world.GetGravity());
    s.layerMasks = masks;
    std::vector<b2Body*> order;
    // Indices count enabled bodies only: if the second of three bodies is disabled, the third gets
    // index 1.
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        if (b->IsEnabled()) order.push_back(b);
    auto indexOf = [&](const b2Body* b) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == b) return static_cast<int>(i);
        return -1;
    };
    // Each pass adds exactly one BodyState, so s.bodies[i] describes order[i]. Skipping a body
    // here would shift the indices the springs use.
    for (b2Body* b : order) {
        PhysicsSnapshot::BodyState st;
        st.kind = kindOf(b->GetType());
        st.position = fromB2(b->GetPosition());
        st.angle = b->GetAngle();
        st.velocity = fromB2(b->GetLinearVelocity());
        st.angularVelocity = b->GetAngularVelocity();
        st.gravityScale = b->GetGravityScale();
        st.linearDamping = b->GetLinearDamping();
        st.fixedRotation = b->IsFixedRotation();
        st.awake = b->IsAwake();
        b2MassData md;
        b->GetMassData(&md);
        st.mass = md.mass;
        st.massCenter = fromB2(md.center);
        // Box2D gives the inertia about the body's origin, so the parallel axis term is taken off
        // to get it about the mass centre. With mass 2, centre (3, 0) and I = 19, the result is 19
        // - 2 * 9 = 1.
        st.inertia = md.I - md.mass * b2Dot(md.center, md.center);
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            PhysicsSnapshot::Shape sh;
            sh.sensor = f->IsSensor();
            sh.friction = f->GetFriction();
            sh.density = f->GetDensity();
            // The layer comes from the caller's function, not from the fixture's filter bits.
            sh.layer = layerOf(*f);
            const b2Shape* shape = f->GetShape();
            sh.radius = shape->m_radius;
            if (shape->GetType() == b2Shape::e_circle) {
                sh.circle = true;
                sh.center = fromB2(static_cast<const b2CircleShape*>(shape)->m_p);
            } else if (shape->GetType() == b2Shape::e_polygon) {
                const auto* poly = static_cast<const b2PolygonShape*>(shape);
                for (int i = 0; i < poly->m_count; ++i)
                    sh.vertices.push_back(fromB2(poly->m_vertices[i]));
            } else {
                // Only circles and polygons can be described. A fixture of another type, such as
                // an edge or a chain, is left out while its body stays.
                continue;
            }
            st.shapes.push_back(std::move(sh));
        }
        s.bodies.push_back(std::move(st));
    }
    for (b2Joint* j = world.GetJointList(); j; j = j->GetNext()) {
        if (j->GetType() != e_distanceJoint) continue;
        const auto* d = static_cast<const b2DistanceJoint*>(j);
        PhysicsSnapshot::Spring sp;
        sp.bodyA = indexOf(j->GetBodyA());
        sp.bodyB = indexOf(j->GetBodyB());
        // A joint with an end on a disabled body has no index for that end, so it is left out.
        if (sp.bodyA < 0 || sp.bodyB < 0) continue;
        sp.anchorA = fromB2(d->GetLocalAnchorA());
        sp.anchorB = fromB2(d->GetLocalAnchorB());
        sp.length = d->GetLength();
        sp.minLength = d->GetMinLength();
        sp.maxLength = d->GetMaxLength();
        sp.stiffness = d->GetStiffness();
        sp.damping = d->GetDamping();
        s.springs.push_back(sp);
    }
    return s;
}

struct BarePhysicsWorld::Impl : b2ContactFilter {
    // The world keeps only a pointer to the filter. As a base of Impl, the filter is destroyed
    // after the world member, so the pointer holds for the world's whole life.
    Impl() { world.SetContactFilter(this); }
    // The game's own rule: its triggers find their overlaps with queries of their own, so the
    // library makes no contact for a sensor; every other pair by the layer table (the fixture's
    // filter bits here, the collider's layer there).
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (a->IsSensor() || b->IsSensor()) return false;
        const b2Filter& fa = a->GetFilterData();
        const b2Filter& fb = b->GetFilterData();
        // Both sides must accept the other. Layers 1 and 2 have category bits 2 and 4; if layer 1
        // has the mask 0xFFFB, then 0xFFFB & 4 is 0 and the pair is refused, whatever the mask of
        // layer 2.
        return (fa.maskBits & fb.categoryBits) != 0 && (fb.maskBits & fa.categoryBits) != 0;
    }
    b2World world{b2Vec2(0, -9.81f)};
};

BarePhysicsWorld::BarePhysicsWorld(const PhysicsSnapshot& s) : impl_(std::make_unique<Impl>()) {
    b2World& w = impl_->world;
    w.SetGravity(toB2(s.gravity));
    std::vector<b2Body*> made;
    for (const PhysicsSnapshot::BodyState& st : s.bodies) {
        b2BodyDef def;
        def.type = toB2(st.kind);
        def.position = toB2(st.position);
        def.angle = st.angle;
        def.linearVelocity = toB2(st.velocity);
        def.angularVelocity = st.angularVelocity;
        def.gravityScale = st.gravityScale;
        def.linearDamping = st.linearDamping;
        def.fixedRotation = st.fixedRotation;
        def.awake = st.awake;
        b2Body* b = w.CreateBody(&def);
        for (const PhysicsSnapshot::Shape& sh : st.shapes) {
            // Both shapes are declared outside the branches because fd.shape points at one of them
            // until CreateFixture, which makes its own copy.
            b2CircleShape circle;
            b2PolygonShape polygon;
            b2FixtureDef fd;
            if (sh.circle) {
                circle.m_p = toB2(sh.center);
                circle.m_radius = sh.radius;
                fd.shape = &circle;
            } else {
                std::vector<b2Vec2> v;
                for (Vec2 p : sh.vertices)
                    v.push_back(toB2(p));
                polygon.Set(v.data(), static_cast<int32>(v.size()));
                fd.shape = &polygon;
            }
            fd.isSensor = sh.sensor;
            fd.friction = sh.friction;
            fd.density = sh.density;
            // A layer outside 0 to 15 becomes 0, which keeps both the shift and the table index in
            // range. Layer 3 gives category bits 8.
            const int layer = sh.layer >= 0 && sh.layer < 16 ? sh.layer : 0;
            fd.filter.categoryBits = static_cast<uint16>(1u << layer);
            fd.filter.maskBits = s.layerMasks[static_cast<size_t>(layer)];
            b->CreateFixture(&fd);
        }
        // CreateFixture works out the mass again from the densities, so the recorded mass must be
        // set after the last fixture. Box2D ignores SetMassData on bodies that are not dynamic.
        if (st.kind == PhysicsSnapshot::BodyKind::Dynamic) {
            b2MassData md;
            md.mass = st.mass;
            md.center = toB2(st.massCenter);
            // Reverses the subtraction in snapshotOf, since SetMassData expects the inertia about
            // the body's origin: 1 + 2 * 9 = 19.
            md.I = st.inertia + st.mass * b2Dot(md.center, md.center);
            b->SetMassData(&md);
        }
        b->SetAwake(st.awake);
        made.push_back(b);
    }
    for (const PhysicsSnapshot::Spring& sp : s.springs) {
        b2DistanceJointDef def;
        // Both indices must lie within s.bodies; made has one entry for each of its bodies, in the
        // same order.
        def.bodyA = made[static_cast<size_t>(sp.bodyA)];
        def.bodyB = made[static_cast<size_t>(sp.bodyB)];
        def.localAnchorA = toB2(sp.anchorA);
        def.localAnchorB = toB2(sp.anchorB);
        def.length = sp.length;
        def.minLength = sp.minLength;
        def.maxLength = sp.maxLength;
        // Stiffness and damping are copied as final values, so they are not worked out again from
        // a frequency and the masses.
        def.stiffness = sp.stiffness;
        def.damping = sp.damping;
        w.CreateJoint(&def);
    }
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
BarePhysicsWorld::~BarePhysicsWorld() = default;

void BarePhysicsWorld::step() {
    impl_->world.Step(FrameTime::kFixedStep, kVelocityIterations, kPositionIterations);
}

int BarePhysicsWorld::bodyCount() const {
    return impl_->world.GetBodyCount();
}

}  // namespace lh
