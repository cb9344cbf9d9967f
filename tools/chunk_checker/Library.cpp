#include "Library.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include "app/Game.h"
#include "course/BrainScript.h"
#include "course/ChunkTemplate.h"
#include "course/SpawnAFly.h"
#include "course/Variance.h"
#include "frog/AnchorBehavior.h"
#include "frog/PlayerScript.h"
#include "objects/BeeLogic.h"
#include "objects/ChompScript.h"
#include "objects/DeathCheck.h"
#include "objects/FishLogic.h"
#include "objects/Motion.h"
#include "objects/SnailTrigger.h"
#include "objects/SnailoLogic.h"
#include "objects/SpiderScript.h"
#include "objects/Swing.h"
#include "objects/Swoop.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"

namespace chunkcheck {

namespace {

// The library's limits beyond those the loader checks: chunk size, and a course that stays
// level so that the water line of every chunk meets the next.
constexpr int kMinPlatforms = 3, kMaxPlatforms = 5;
constexpr float kMinLength = 8, kMaxLength = 14;
constexpr float kLevelTolerance = 1e-4f;

// How far ahead the checker follows the schedule to learn which list follows which.
constexpr int kScheduleChunks = 40;

// The drawn surface of a water line: the top of its picture.
std::optional<float> waterSurface(const lh::Entity& e) {
    const auto* death = e.get<lh::DeathCheck>();
    const auto* sprite = e.get<lh::Sprite>();
    if (!death || !death->isWater || !sprite) return std::nullopt;
    const float pivot = sprite->picture ? sprite->picture->pivot().y : 0.5f;
    return e.position().y + sprite->drawnSize().y * std::fabs(e.lossyScale().y) * (1 - pivot);
}

// The lowest and highest corner of a box's or a polygon's shape in its entity's frame.
std::optional<std::pair<lh::Vec2, lh::Vec2>> localBounds(const lh::Collider& c) {
    const lh::ColliderShape shape = c.shape();
    if (shape.kind == lh::ColliderShape::Kind::Box)
        return std::pair{shape.offset - shape.size / 2, shape.offset + shape.size / 2};
    if (shape.kind != lh::ColliderShape::Kind::Polygon || shape.points.empty()) return std::nullopt;
    lh::Vec2 lo = shape.points.front(), hi = lo;
    for (lh::Vec2 p : shape.points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return std::pair{lo + shape.offset, hi + shape.offset};
}

bool hasPointMarker(const lh::Entity& platform) {
    bool points = false, checkpoint = false;
    for (const lh::Entity* c : platform.children()) {
        points = points || c->compareTag("Points");
        checkpoint = checkpoint || c->name() == "Checkpoint";
    }
    return points && checkpoint;
}

// A fly marker and the reach of the fly it makes: its trigger circle, read from a copy of the
// fly's template that never runs.
FlyMarker flyMarker(const lh::Entity& e, const lh::SpawnAFly& marker, lh::Scene& scene) {
    FlyMarker m;
    m.name = e.name();
    m.at = e.position().xy();
    if (marker.fly) {
        lh::Entity& fly = marker.fly->build(scene, nullptr);
        if (const auto* circle = fly.get<lh::CircleCollider>(); circle && circle->isTrigger) {
            const lh::Vec3 s = fly.lossyScale();
            m.reach = circle->radius * std::max(std::fabs(s.x), std::fabs(s.y));
        }
        scene.discardUnfinished(fly);
    }
    return m;
}

// The free stretch of a top: a wall standing on it takes its footprint, and the frog's half
// width either side, out of where a frog can stand; the widest stretch left is kept.
void clearWalls(Top& t, const std::vector<Box>& walls, float frogHalfWidth) {
    std::vector<Box> on;
    for (const Box& w : walls)
        if (std::fabs(w.bottom - t.y) < 0.05f && w.right > t.left && w.left < t.right) on.push_back(w);
    if (on.empty()) return;
    std::sort(on.begin(), on.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
    float lo = t.left, bestL = t.left, bestR = t.left;
    for (size_t i = 0; i <= on.size(); ++i) {
        float hi = i < on.size() ? on[i].left - frogHalfWidth : t.right;
        if (hi - lo > bestR - bestL) bestL = lo, bestR = hi;
        if (i < on.size()) lo = on[i].right + frogHalfWidth;
    }
    t.standLeft = bestL, t.standRight = bestR;
}

// A chunk built of pieces (the castle: gate, courtyard, keep) is a stretch of several chunks
// placed at once, so that no draw of the spawner can break it up. A piece is a direct child with
// an "End" of its own; each is held to the limits of a chunk and starts where the one before ends.
struct Piece {
    std::string name;
    float start = 0, end = 0;  // along the chunk, from its origin
};

std::vector<Piece> piecesOf(const lh::Entity& root) {
    std::vector<Piece> pieces;
    for (const lh::Entity* child : root.children())
        if (const lh::Entity* end = child->childAny("End"))
            pieces.push_back({child->name(), child->localPosition().x, child->localPosition().x + end->localPosition().x});
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.start < b.start; });
    return pieces;
}

// The platforms whose middle lies in [from, to) and the length of that stretch, against the
// limits of one chunk; `what` names a piece, or is empty for a whole chunk (with no length when
// it has no "End").
void checkSize(Chunk& c, const std::string& what, float from, float to, std::optional<float> length) {
    int n = 0;
    for (const Top& t : c.tops)
        if (t.centre() >= from - kLevelTolerance && t.centre() < to) ++n;
    if (n < kMinPlatforms || n > kMaxPlatforms)
        c.problems.push_back(what + std::to_string(n) + " platforms (a chunk has " + std::to_string(kMinPlatforms) +
                             " to " + std::to_string(kMaxPlatforms) + ")");
    if (length && (*length < kMinLength - kLevelTolerance || *length > kMaxLength + kLevelTolerance))
        c.problems.push_back(what + "length " + fmt(*length) + " (a chunk is " + fmt(kMinLength) + " to " +
                             fmt(kMaxLength) + " long)");
}

// The walkable tops of a chunk are its solid boxes on the "Default" layer, as the built-in
// player sees them; its walls are the solid boxes on "Block"; its water lines are the entities
// whose death check is the water, their surface where the water is drawn. Built without
// running, then thrown away.
Chunk inspect(const lh::EntityTemplate& tmpl, lh::Scene& scene, const PlaySetup& setup) {
    Chunk c;
    c.tmpl = &tmpl;
    c.name = tmpl.assetName();
    if (c.name.rfind("chunks/", 0) == 0) c.name = c.name.substr(7);
    lh::Entity& root = tmpl.build(scene, nullptr);
    if (!root.compareTag("Chunk")) c.problems.push_back("the root is not tagged \"Chunk\"");
    lh::Entity* end = root.childAny("End");
    if (!end) {
        c.problems.push_back("no direct child \"End\"");
    } else {
        lh::Vec3 p = end->position();
        c.end = {p.x, p.y};
        if (std::fabs(p.y) > kLevelTolerance)
            c.problems.push_back("\"End\" is not level with the origin (y " + fmt(p.y) +
                                 "): the course would drift away from the water");
    }
    const std::vector<Piece> pieces = piecesOf(root);
    // Optional obstacles first: they are not part of the chunk as it stands, only of its variants.
    std::map<const lh::Entity*, size_t> optionalAt;
    int groups = 0;
    std::function<void(lh::Entity&)> findOptional = [&](lh::Entity& e) {
        if (const auto* v = e.get<lh::Variance>()) {
            const int group = groups++;
            for (const lh::EntityRef& ref : v->obstacles) {
                lh::Entity* o = ref.get();
                if (!o || !o->isDescendantOf(&root)) {
                    c.problems.push_back("a Variance on " + e.name() + " names an obstacle outside the chunk");
                    continue;
                }
                Optional opt;
                opt.name = o->name();
                opt.group = group;
                for (const lh::Entity* p = o; p != &root; p = p->parent())
                    opt.path.insert(opt.path.begin(), p->name());
                optionalAt.emplace(o, c.optional.size());
                c.optional.push_back(opt);
            }
        }
        for (lh::Entity* child : e.children())
            findOptional(*child);
    };
    findOptional(root);

    std::vector<const lh::SnailoLogic*> snails;
    std::vector<const lh::SnailTrigger*> turns;
    // The solid boxes of `e`'s tree; an optional obstacle's own go to it, and it may only be a wall.
    std::function<void(lh::Entity&, Optional*)> walk = [&](lh::Entity& e, Optional* in) {
        if (auto it = optionalAt.find(&e); !in && it != optionalAt.end()) in = &c.optional[it->second];
        if (const std::optional<float> w = waterSurface(e); w && (!c.waterY || *w > *c.waterY)) c.waterY = w;
        if (const auto* marker = e.get<lh::SpawnAFly>()) c.flies.push_back(flyMarker(e, *marker, scene));
        if (const auto* swing = e.get<lh::Swing>(); swing && c.swingCycle == 0) c.swingCycle = swing->cycle();
        if (const auto* spider = e.get<lh::SpiderScript>()) {
            c.hazardCycle = std::max(c.hazardCycle, spider->cycle());
            if (c.unannounced.empty()) c.unannounced = "a spider";
        }
        if (const auto* chomper = e.get<lh::ChompScript>(); chomper && chomper->isAlwaysChomping) {
            c.hazardCycle = std::max(c.hazardCycle, chomper->cycle());
            if (c.unannounced.empty()) c.unannounced = "a red chomper";
        }
        // A startled bee or fish keeps a clock of its own from the frog's arrival: the fright, the
        // swoop and, for a bee, the fly-away with its sting still out. A fish gives no warning
        // under the water, so it must never come down on a frog that waits.
        if (const auto* bee = e.get<lh::BeeLogic>())
            if (const lh::Swoop* dive = bee->code.get())
                c.hazardCycle = std::max(
                    c.hazardCycle, lh::BeeLogic::startledSeconds + dive->sweepSeconds() + lh::BeeLogic::flyAwaySeconds);
        if (const auto* fish = e.get<lh::FishLogic>())
            if (const lh::Swoop* leap = fish->code.get()) {
                c.hazardCycle = std::max(c.hazardCycle, lh::FishLogic::leapSeconds + leap->sweepSeconds());
                if (c.unannounced.empty()) c.unannounced = "a fish";
            }
        if (const auto* snail = e.get<lh::SnailoLogic>()) snails.push_back(snail);
        if (const auto* turn = e.get<lh::SnailTrigger>()) turns.push_back(turn);
        int boxes = 0;
        for (const auto& comp : e.components()) {
            auto* box = dynamic_cast<lh::BoxCollider*>(comp.get());
            if (box) ++boxes;
            if (!box || box->isTrigger) continue;
            lh::Vec3 s = e.lossyScale();
            lh::Vec3 mid = e.transformPoint(lh::Vec3(box->offset));
            float hw = box->size.x * std::fabs(s.x) / 2, hh = box->size.y * std::fabs(s.y) / 2;
            const Box b{mid.x - hw, mid.x + hw, mid.y - hh, mid.y + hh};
            if (e.layer() == "Block") (in ? in->walls : c.walls).push_back(b);
            if (e.layer() != "Default") continue;
            if (in) {
                c.problems.push_back("the optional obstacle " + in->name + " is a platform (" + e.name() +
                                     "): only walls may come and go");
                continue;
            }
            Top top;
            top.left = top.standLeft = mid.x - hw;
            top.right = top.standRight = mid.x + hw;
            top.y = mid.y + hh;
            top.what = e.name();
            top.cycle = lh::motionCycle(e);
            if (top.moves()) {
                for (const lh::Entity* p = &e; p != &root; p = p->parent())
                    top.path.insert(top.path.begin(), p->name());
                top.box = boxes - 1;
            }
            c.tops.push_back(top);
            if (!hasPointMarker(e)) c.problems.push_back(e.name() + " has no point marker and checkpoint");
        }
        for (lh::Entity* child : e.children())
            walk(*child, in);
    };
    walk(root, nullptr);
    // A snail's lap: round the box its turn markers make, at its speed.
    for (const lh::SnailoLogic* s : snails) {
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (const lh::SnailTrigger* t : turns) {
            if (t->snail.get() != s->snail.get()) continue;
            const lh::Vec3 p = t->entity().position();
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            bottom = std::min(bottom, p.y);
            top = std::max(top, p.y);
        }
        if (right > left && s->speed > 0)
            c.hazardCycle = std::max(c.hazardCycle, 2 * (right - left + top - bottom) / s->speed);
    }
    scene.discardUnfinished(root);
    std::sort(c.tops.begin(), c.tops.end(), [](const Top& a, const Top& b) { return a.centre() < b.centre(); });
    for (Top& t : c.tops)
        clearWalls(t, c.walls, setup.frogHalfWidth);
    if (pieces.empty()) {
        checkSize(c, "", -1e9f, 1e9f, end ? std::optional<float>(c.end.x) : std::nullopt);
        return c;
    }
    // What lies before the first piece's origin (the bank behind a first chunk) is the first
    // piece's, and what lies past the last "End" the last one's.
    float at = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (std::fabs(p.start - at) > kLevelTolerance)
            c.problems.push_back("piece " + p.name + " starts at " + fmt(p.start) + ", not where the one before it ends (" +
                                 fmt(at) + ")");
        checkSize(c, "piece " + p.name + ": ", i == 0 ? -1e9f : p.start, i + 1 == pieces.size() ? 1e9f : p.end,
                  p.end - p.start);
        at = p.end;
    }
    if (end && std::fabs(c.end.x - at) > kLevelTolerance)
        c.problems.push_back("\"End\" at " + fmt(c.end.x) + ", not where the last piece ends (" + fmt(at) + ")");
    return c;
}

Chunk withObstacles(const Chunk& base, const std::vector<const Optional*>& on, float frogHalfWidth) {
    Chunk v = base;
    v.on = on;
    std::string names;
    for (const Optional* o : on) {
        names += (names.empty() ? "" : ", ") + o->name;
        v.walls.insert(v.walls.end(), o->walls.begin(), o->walls.end());
    }
    v.name = base.name + " with " + names;
    for (Top& t : v.tops) {
        t.standLeft = t.left, t.standRight = t.right;
        clearWalls(t, v.walls, frogHalfWidth);
    }
    return v;
}

}  // namespace

std::vector<Chunk> variantsOf(const Chunk& c, float frogHalfWidth) {
    std::vector<Chunk> out;
    if (c.optional.empty()) return out;
    std::vector<std::vector<const Optional*>> groups;
    for (const Optional& o : c.optional) {
        if (o.group >= static_cast<int>(groups.size())) groups.resize(o.group + 1);
        groups[o.group].push_back(&o);
    }
    long long combos = 1;
    for (const auto& g : groups)
        combos *= static_cast<long long>(g.size()) + 1;
    if (combos - 1 > kMaxVariants) {
        std::vector<const Optional*> all;
        for (const Optional& o : c.optional) {
            out.push_back(withObstacles(c, {&o}, frogHalfWidth));
            all.push_back(&o);
        }
        if (all.size() > 1) out.push_back(withObstacles(c, all, frogHalfWidth));
        return out;
    }
    // Counting in mixed radix: digit k picks none (0) or one obstacle of group k.
    for (long long n = 1; n < combos; ++n) {
        std::vector<const Optional*> on;
        long long rest = n;
        for (const auto& g : groups) {
            const long long digit = rest % (static_cast<long long>(g.size()) + 1);
            rest /= static_cast<long long>(g.size()) + 1;
            if (digit > 0) on.push_back(g[digit - 1]);
        }
        out.push_back(withObstacles(c, on, frogHalfWidth));
    }
    return out;
}

std::string fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string describe(const Top& t) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s at %.1f", t.what.c_str(), t.centre());
    return buf;
}

Library loadLibrary(lh::Game& game) {
    Library lib;
    game.load();
    lh::Scene& scene = game.scene();
    auto* brain = scene.find<lh::BrainScript>();
    if (!brain) throw lh::LoadError("scenes/play.json: no BrainScript: the play scene has no spawner to check");
    lh::checkChunkLibrary(*brain, scene, "scenes/play.json");
    lib.lists = brain->allTemplates;
    lib.lists.push_back(brain->template_);

    // The spawner's own schedule says which list serves which chunk. It is run here on the
    // scene's spawner before its first frame, so nothing gets placed.
    lib.road.push_back(0);
    for (int placed = 1; placed < kScheduleChunks; ++placed) {
        brain->chunks_spawned = placed;
        brain->ChangeLevelDifficulty();
        lib.road.push_back(
            static_cast<int>(std::find(lib.lists.begin(), lib.lists.end(), brain->template_) - lib.lists.begin()));
    }

    auto* frog = scene.find<lh::PlayerScript>();
    auto* anchor = scene.find<lh::AnchorBehavior>();
    auto* cam = scene.find<lh::Camera>();
    if (!frog || !anchor || !cam)
        throw lh::LoadError("scenes/play.json: the play scene needs a frog, an anchor and a camera");
    const lh::Vec3 f = frog->entity().position();
    const lh::Vec3 c = cam->entity().position();
    lib.setup.frogStart = {f.x, f.y};
    lib.setup.cameraLead = frog->horizontalCameraOffset;
    lib.setup.cameraY = c.y;
    lib.setup.cameraDepth = c.z;
    lib.setup.cameraSize = cam->orthographicSize;
    lib.setup.maxPull = anchor->maxDragDistance;
    lib.setup.releaseDelay = anchor->releaseTime;

    // The frog's collider: its centre stands above a top by the collider's reach below it.
    const auto* collider = frog->entity().get<lh::Collider>();
    const std::optional<std::pair<lh::Vec2, lh::Vec2>> reach = collider ? localBounds(*collider) : std::nullopt;
    if (!reach) throw lh::LoadError("scenes/play.json: the play scene's frog has no box or polygon collider");
    const lh::Vec3 s = frog->entity().lossyScale();
    lib.setup.frogHalfWidth = std::max(-reach->first.x, reach->second.x) * std::fabs(s.x);
    lib.setup.frogHalfHeight = -reach->first.y * std::fabs(s.y);
    // The anchor waits where the scene puts it beside the frog; the hook rides there until the shot.
    const lh::Vec3 a = anchor->entity().position();
    lib.setup.hookAboveFrog = a.y - f.y;
    lib.setup.anchorDepth = a.z - f.z;
    return lib;
}

void inspectChunks(Library& lib, lh::Scene& scene) {
    lib.stages.assign(lib.lists.size(), {});
    for (size_t i = 0; i < lib.lists.size(); ++i) {
        lib.stages[i].name = lib.listName(static_cast<int>(i));
        for (const lh::EntityTemplate* t : lib.lists[i]->Chunks) {
            auto [it, added] = lib.chunks.try_emplace(t, inspect(*t, scene, lib.setup));
            lib.stages[i].chunks.push_back(&it->second);
        }
    }
    for (const auto& [t, c] : lib.chunks)
        if (c.waterY && (!lib.setup.waterY || *c.waterY > *lib.setup.waterY)) lib.setup.waterY = c.waterY;
}

}  // namespace chunkcheck
