#include "platform/physics/detail/ShapeBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PolygonCollider.h"
#include "platform/physics/detail/Box2dSupport.h"
#include "platform/physics/detail/ContactTracker.h"
#include "platform/scene/Entity.h"

namespace lh {

namespace {

// Surfaces grip a little so a frog does not slide off a level platform.
constexpr float kFriction = 0.4f;

Vec2 mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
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

}  // namespace

// The entity and its ancestors, remembered for `chainIsAsBefore`.
void PhysicsWorld::ShapeBuilder::rememberChain(Collider& c) {
    int n = 0;
    for (const Entity* x = &c.entity(); x; x = x->parent()) {
        if (n == Collider::kChainDepth) {
            c.chainLength_ = -1;  // too deep to remember: looked at afresh every step
            return;
        }
        c.chain_[n++] = x;
    }
    c.chainLength_ = n;
}

bool PhysicsWorld::ShapeBuilder::chainIsAsBefore(const Collider& c, uint64_t& version) {
    // One walk up the parents gives both answers: most colliders sit one or two levels deep.
    bool same = c.chainLength_ >= 0;
    uint64_t v = 0;
    int n = 0;
    for (const Entity* x = &c.entity(); x; x = x->parent(), ++n) {
        v += x->ownTransformVersion();
        if (same && (n == c.chainLength_ || c.chain_[n] != x)) same = false;
    }
    version = v;
    return same && n == c.chainLength_;
}

PhysicsWorld::ShapeBuilder::ShapeBuilder(const PhysicsWorld& owner, b2World& world,
                                         std::unordered_set<std::string>& reportedLayers, ContactTracker& contacts)
    : owner_(owner), world_(world), reportedLayers_(reportedLayers), contacts_(contacts) {}

void PhysicsWorld::ShapeBuilder::resolveLayer(Collider& c) const {
    c.layerName_ = c.entity().layer();
    c.layerSeen_ = Entity::layersChanged();
    int i = owner_.layerIndex(c.layerName_);
    if (i < 0) {
        if (reportedLayers_.insert(c.layerName_).second)
            debugLog::line("physics: unknown layer \"" + c.layerName_ + "\" (entity \"" + c.entity().name() +
                           "\"), treated as Default");
        i = 0;
    }
    c.layerIndex_ = i;
}

Body* PhysicsWorld::ShapeBuilder::nearestBody(const Collider& c) {
    for (Entity* e = &c.entity(); e; e = e->parent())
        if (Body* b = e->get<Body>(); b && b->body_) return b;
    return nullptr;
}

void PhysicsWorld::ShapeBuilder::destroyShape(Collider& c) {
    contacts_.endAdrift(c);
    if (c.ownBody_) {
        world_.DestroyBody(c.ownBody_);  // takes the fixture with it
    } else if (c.fixture_ && c.body_ && c.body_->body_) {
        c.body_->body_->DestroyFixture(c.fixture_);
        c.body_->resetMass();
    }
    if (c.body_) std::erase(c.body_->shapes_, &c);
    c.listenersKnown_ = false;
    c.ownBody_ = nullptr;
    c.fixture_ = nullptr;
    c.body_ = nullptr;
    contacts_.countShape(c);
}

void PhysicsWorld::ShapeBuilder::buildShape(Collider& c, bool report) {
    buildOn(c, nearestBody(c), report, false);
}

void PhysicsWorld::ShapeBuilder::rebuildShape(Collider& c, Body* nearest, bool layerKnown) {
    destroyShape(c);
    buildOn(c, nearest, true, layerKnown);
}

void PhysicsWorld::ShapeBuilder::buildOn(Collider& c, Body* body, bool report, bool layerKnown) {
    Entity& e = c.entity();
    // Built or not, what it overlaps may differ from what it did.
    contacts_.markDirty(c);
    c.nearest_ = body;
    rememberChain(c);
    c.chainVersion_ = e.transformVersion();
    ShapeFrame frame = frameIn(e, body ? &body->entity() : nullptr);
    c.built_ = c.shape();
    c.builtTrigger_ = c.isTrigger;
    c.builtPos_ = frame.pos;
    c.builtAngle_ = frame.angle;
    c.builtScale_ = frame.scale;
    c.shapeChecked_ = report;
    if (!layerKnown) resolveLayer(c);

    BuiltShape geo;
    buildGeometry(c.built_, frame, geo);
    auto where = [&] { return std::string(kindName(c.built_.kind)) + " on \"" + e.name() + "\": "; };
    if (!geo.shape) {
        if (report) debugLog::line("physics: " + where() + geo.error + "; it is left out of the world");
        return;
    }
    if (report && !geo.warning.empty()) debugLog::line("physics: " + where() + geo.warning);

    b2Body* target;
    if (body) {
        target = body->body_;
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        Vec3 p = e.position();
        def.position.Set(p.x, p.y);
        def.angle = degToRad(e.rotation());
        c.ownBody_ = world_.CreateBody(&def);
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
    contacts_.countShape(c);
    c.body_ = body;
    if (body) {
        body->shapes_.push_back(&c);
        body->resetMass();
    }
}

inline bool PhysicsWorld::ShapeBuilder::fieldsAsBuilt(const Collider& c) {
    const ColliderShape& s = c.built_;
    if (c.kindKnown_ && c.kind_ == ColliderShape::Kind::Box) {
        const auto& box = static_cast<const BoxCollider&>(c);
        return s.kind == ColliderShape::Kind::Box && s.size == box.size && s.offset == box.offset;
    }
    if (c.kindKnown_ && c.kind_ == ColliderShape::Kind::Circle) {
        const auto& circle = static_cast<const CircleCollider&>(c);
        return s.kind == ColliderShape::Kind::Circle && s.radius == circle.radius && s.offset == circle.offset;
    }
    if (c.kindKnown_ && c.kind_ == ColliderShape::Kind::Polygon) {
        const auto& polygon = static_cast<const PolygonCollider&>(c);
        return s.kind == ColliderShape::Kind::Polygon && s.offset == polygon.offset && s.points == polygon.points;
    }
    return c.hasShape(s);
}

// Everything `syncCollider` looks at, in the order that rules most colliders out soonest; the
// chain and its versions are those it would sum.
inline PhysicsWorld::ShapeBuilder::Look PhysicsWorld::ShapeBuilder::look(const Collider& c, uint64_t& version) {
    if (!c.wanted_) return Look::AsBuilt;
    if (c.chainLength_ < 0 || c.nearest_ != c.body_ || c.isTrigger != c.builtTrigger_ || !c.shapeChecked_ ||
        c.layerSeen_ != Entity::layersChanged())
        return Look::Changed;
    uint64_t v = 0;
    const Entity* x = &c.entity();
    for (int n = 0; n < c.chainLength_; ++n, x = x->parent()) {
        if (x != c.chain_[n]) return Look::Changed;
        v += x->ownTransformVersion();
    }
    if (x || !fieldsAsBuilt(c)) return Look::Changed;
    version = v;
    if (v == c.chainVersion_ && (!c.ownBody_ || v == c.syncedVersion_)) return Look::AsBuilt;
    return Look::Carried;
}

// The shape keeps its place on its body unless something between the two moved; a shape on a
// body of its own follows its entity.
void PhysicsWorld::ShapeBuilder::follow(Collider& c, uint64_t version) {
    Entity& e = c.entity();
    if (version != c.chainVersion_) {
        ShapeFrame now = frameIn(e, c.body_ ? &c.body_->entity() : nullptr);
        ShapeFrame built{c.builtPos_, c.builtAngle_, c.builtScale_};
        if (!(now == built)) {
            // The look found the chain, its nearest body and the layers as they were: only the
            // placement changed (a shape that grows and shrinks with its entity's scale).
            rebuildShape(c, c.nearest_, true);
            return;
        }
        c.chainVersion_ = version;
    }
    if (c.ownBody_ && version != c.syncedVersion_) moveOwnBody(c, version);
}

// A trigger has no contacts in the library's world, and its overlaps are found by the game's own
// tests: moving its body each step would only keep the library's tree up to date, at the price of
// a teleport (its box taken out of the tree and put back, its pairs looked for anew). It is left
// adrift instead, its place kept for the tests, and its body is moved once it stands still. A
// solid shape is teleported at once.
void PhysicsWorld::ShapeBuilder::moveOwnBody(Collider& c, uint64_t version) {
    c.syncedVersion_ = version;
    if (c.builtTrigger_ && c.fixture_) {
        contacts_.setAdrift(c);
        return;
    }
    teleport(c.ownBody_, c.entity());
    ++codeMoves;
    contacts_.markDirty(c);
}

void PhysicsWorld::ShapeBuilder::settle(Collider& c) {
    if (!c.adrift_) return;
    contacts_.endAdrift(c);
    teleport(c.ownBody_, c.entity());
    ++codeMoves;
}

void PhysicsWorld::ShapeBuilder::syncLive(const std::vector<Collider*>& live, bool bodiesChanged) {
    // Index loop: a rebuild never adds or removes list entries, but be safe against it.
    const size_t n = live.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 2 * kFetchAhead < n) __builtin_prefetch(live[i + 2 * kFetchAhead]);
        // Only the entity: colliders made together lie side by side in the list and share their
        // parents, and fetching those would wait for the entity to arrive.
        if (i + kFetchAhead < n) fetchEntity(live[i + kFetchAhead]->entity());
        Collider& c = *live[i];
        if (bodiesChanged) {
            syncCollider(c, true);
            continue;
        }
        uint64_t version = 0;
        switch (look(c, version)) {
            case Look::AsBuilt:
                if (c.adrift_) settle(c);
                break;
            case Look::Carried:
                follow(c, version);
                break;
            case Look::Changed:
                syncCollider(c, false);
                break;
        }
    }
}

void PhysicsWorld::ShapeBuilder::syncCollider(Collider& c, bool bodiesChanged) {
    if (!c.wanted_) return;
    Entity& e = c.entity();
    uint64_t version = 0;
    const bool sameChain = chainIsAsBefore(c, version) && !bodiesChanged;
    if (!sameChain) {
        c.nearest_ = nearestBody(c);
        rememberChain(c);
    }
    Body* body = c.nearest_;
    bool rebuild = body != c.body_ && (c.fixture_ || body);
    if (!rebuild && c.isTrigger != c.builtTrigger_) rebuild = true;
    if (!rebuild && !c.hasShape(c.built_)) rebuild = true;
    // The shape's place on its body comes from the transforms along the chain alone.
    if (!rebuild && (!sameChain || version != c.chainVersion_)) {
        ShapeFrame now = frameIn(e, body ? &body->entity() : nullptr);
        ShapeFrame built{c.builtPos_, c.builtAngle_, c.builtScale_};
        rebuild = !(now == built);
    }
    c.chainVersion_ = version;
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
        rebuildShape(c, body, false);
        return;
    }
    if (c.layerSeen_ != Entity::layersChanged()) {
        if (c.layerName_ != e.layer()) {
            resolveLayer(c);
            if (c.fixture_) c.fixture_->Refilter();
            contacts_.countShape(c);
            contacts_.markDirty(c);
        }
        c.layerSeen_ = Entity::layersChanged();
    }
    if (c.ownBody_ && version != c.syncedVersion_)
        moveOwnBody(c, version);
    else
        settle(c);
}

}  // namespace lh
