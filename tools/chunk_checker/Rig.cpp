#include "Rig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/Game.h"
#include "course/Variance.h"
#include "frog/AnchorBehavior.h"
#include "frog/PlayerScript.h"
#include "objects/BeeLogic.h"
#include "objects/ChompScript.h"
#include "objects/SnailoLogic.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"

namespace chunkcheck {

namespace {
// A flight: let the scene settle, drag, hold, let go, then wait for the game's own sign of a
// finished hop: the next anchor, which appears only once the frog is at rest.
constexpr int kSettleFrames = 5;
constexpr int kFlightFrames = 480;
constexpr float kRestTolerance = 0.08f;
// A frog riding a part sways a little on it; more than this and it is no longer on the top.
constexpr float kRideTolerance = 0.15f;
constexpr uint64_t kStepRound = 6;
constexpr double kSwingSlack = 0.1;  // seconds
constexpr const char* kPlacedName = "Placed chunk ";

// The variant the hop asks for: no Variance of the chunk rolls, and the obstacles of the
// variant are on from the start.
void setVariant(lh::Entity& root, const Chunk& chunk) {
    std::function<void(lh::Entity&)> holdRolls = [&](lh::Entity& e) {
        if (auto* v = e.get<lh::Variance>()) v->isEnabled = true;
        for (lh::Entity* child : e.children())
            holdRolls(*child);
    };
    holdRolls(root);
    for (const Optional* o : chunk.on) {
        lh::Entity* e = &root;
        for (const std::string& name : o->path)
            if (e) e = e->childAny(name);
        if (e) e->setActive(true);
    }
}
}  // namespace

const char* kindName(Outcome::Kind k) {
    switch (k) {
        case Outcome::OnTarget:
            return "on target";
        case Outcome::Elsewhere:
            return "came to rest elsewhere";
        case Outcome::Water:
            return "fell in the water";
        case Outcome::Killed:
            return "killed by a hazard";
        case Outcome::Restless:
            return "never came to rest";
        case Outcome::OffScreen:
            return "pull off the screen";
        case Outcome::CarriedIntoWater:
            return "carried into the water";
        case Outcome::CarriedIntoWall:
            return "carried into a wall";
        case Outcome::CarriedOff:
            return "carried off the top";
    }
    return "?";
}

Rig::Rig(lh::Game& game, const PlaySetup& setup) : game_(game), setup_(setup) {
    game_.engine().setInputHook([this](uint64_t) {
        if (pending_) pending_(*game_.services().input), pending_ = nullptr;
    });
}

bool Rig::prepare(const Hop& hop) {
    lh::Scene& scene = game_.scene();
    lh::Engine& engine = game_.engine();
    // A hop among moving parts starts the same way every time, so that where the target was
    // in the track is where it is in each flight: on the same frame of the fixed step's round
    // (frames of 1/60 s and steps of 1/50 s meet every kStepRound frames), and, since a swing
    // keeps the game's clock while the other parts start with the scene, near the start of a
    // swing.
    bool moving = false;
    float swing = 0;
    for (const auto& [chunk, x] : hop.placed) {
        swing = std::max(swing, chunk->swingCycle);
        for (const Top& t : chunk->tops)
            moving = moving || t.moves();
    }
    auto aligned = [&] {
        if (engine.frameCount() % kStepRound != 0) return false;
        return swing == 0 || std::fmod(game_.services().time->time, static_cast<double>(swing)) < kSwingSlack;
    };
    while (moving && !aligned())
        engine.frame();
    lh::AssetLibrary* assets = game_.services().assets;
    scene.setBuilder([assets, text = sceneText(hop)](lh::Scene& s) { assets->loadSceneText(s, text, "hop.json"); });
    scene.reloadNow();
    for (size_t i = 0; i < hop.placed.size(); ++i)
        if (lh::Entity* root = scene.findPath(kPlacedName + std::to_string(i))) setVariant(*root, *hop.placed[i].first);
    auto* frog = scene.find<lh::PlayerScript>();
    if (!frog || !frog->rb) return false;
    if (hop.arrived) {
        // Held where the hop onto the part came to rest until the part gets there: a body that
        // nothing moves and nothing falls.
        frog->rb->setBodyType(lh::BodyType::Kinematic);
        for (int i = 0; i < hop.arrived->frame; ++i)
            engine.frame();
        frog->rb->setBodyType(lh::BodyType::Dynamic);
        frog->rb->setVelocity({0, 0});
    }
    for (int i = 0; i < kSettleFrames; ++i)
        engine.frame();
    return true;
}

// The top as it stands now in the hop's copy of its chunk.
std::optional<Top> Rig::liveTop(const Top& t, int chunk) const {
    lh::Entity* e = game_.scene().findPath(kPlacedName + std::to_string(chunk));
    for (const std::string& name : t.path)
        if (e) e = e->childAny(name);
    if (!e) return std::nullopt;
    int n = 0;
    for (const auto& comp : e->components()) {
        auto* box = dynamic_cast<lh::BoxCollider*>(comp.get());
        if (!box || n++ != t.box) continue;
        const lh::Vec3 s = e->lossyScale();
        const lh::Vec3 mid = e->transformPoint(lh::Vec3(box->offset));
        const float hw = box->size.x * std::fabs(s.x) / 2, hh = box->size.y * std::fabs(s.y) / 2;
        // A turned top (a swinging seat) is kept as its surface's middle, its length and its
        // turn: the frog stands on it in the top's own frame.
        const float turn = lh::degToRad(e->rotation());
        const lh::Vec2 surface{mid.x - hh * std::sin(turn), mid.y + hh * std::cos(turn)};
        Top live = t;
        live.left = surface.x - hw, live.right = surface.x + hw, live.y = surface.y;
        live.standLeft = live.left, live.standRight = live.right;
        live.tilt = e->rotation();
        return live;
    }
    return std::nullopt;
}

namespace {
// The frog's centre stands on the top: over it, and its half height above the surface, both
// in the top's own frame.
bool restsOn(const Top& t, lh::Vec2 p, const PlaySetup& s, float tolerance, float overhang = 0) {
    const float turn = lh::degToRad(t.tilt);
    const lh::Vec2 d{p.x - t.centre(), p.y - t.y};
    const float along = d.x * std::cos(turn) + d.y * std::sin(turn);
    const float above = -d.x * std::sin(turn) + d.y * std::cos(turn);
    return std::fabs(above - s.frogHalfHeight) < tolerance && std::fabs(along) <= t.half() + overhang;
}
}  // namespace

Outcome Rig::fly(const Hop& hop, Shot shot, bool anywhere) {
    ++flights_;
    path_.clear();
    lh::Scene& scene = game_.scene();
    lh::Engine& engine = game_.engine();
    if (!prepare(hop)) return {Outcome::Restless, {}};
    int clock = 0;
    for (int i = static_cast<int>(std::lround(hop.wait * kFramesPerSecond)); i > 0; --i, ++clock)
        engine.frame();

    auto* anchor = scene.find<lh::AnchorBehavior>();
    auto* frog = scene.find<lh::PlayerScript>();
    auto* cam = scene.find<lh::Camera>();
    if (!anchor || !frog || !cam || !anchor->hookRb || !anchor->rb) return {Outcome::Restless, {}};
    const lh::Vec2 hook = anchor->hookRb->position();
    const lh::Vec2 ball = hook - lh::Vec2{std::cos(shot.angle), std::sin(shot.angle)} * shot.pull;
    const lh::Vec2 grip = cam->worldToScreen(lh::Vec3(anchor->rb->position())).xy();
    const lh::Vec2 to = cam->worldToScreen(lh::Vec3(ball)).xy();
    // A person can only drag the ball where the screen is.
    const lh::PixelSize screen = cam->screenSize();
    const bool onScreen =
        to.x >= 0 && to.y >= 0 && to.x <= static_cast<float>(screen.width) && to.y <= static_cast<float>(screen.height);
    if (!onScreen && !anywhere) return {Outcome::OffScreen, ball};

    pending_ = [=](lh::Input& in) { in.pointerDown(grip); };
    engine.frame();
    pending_ = [=](lh::Input& in) { in.pointerMove(to); };
    engine.frame();
    engine.frame();
    pending_ = [=](lh::Input& in) { in.pointerUp(to); };
    engine.frame();
    clock += kPullFrames + 1;

    const std::optional<float> water = waterOf(hop);
    bool flown = false;
    for (int f = 0; f < kFlightFrames; ++f) {
        engine.frame();
        ++clock;
        lh::Entity& body = frog->entity();
        const lh::Vec3 p = body.position();
        path_.push_back({p.x, p.y});
        // A frog taken out of play above the water was killed by a hazard.
        const bool wet = water && p.y < *water - setup_.frogHalfHeight;
        const bool atWater = !water || p.y < *water + setup_.frogHalfHeight;
        if (wet || (!body.activeInHierarchy() && atWater)) return {Outcome::Water, {p.x, p.y}, hop.to.centre(), clock};
        if (!body.activeInHierarchy()) return {Outcome::Killed, {p.x, p.y}, hop.to.centre(), clock};
        if (frog->target) flown = true;
        auto* next = scene.find<lh::AnchorBehavior>();
        if (flown && !frog->target && next && !next->isShot) {
            if (!hop.to.moves()) {
                const bool onTop = std::fabs(p.y - (hop.to.y + setup_.frogHalfHeight)) < kRestTolerance &&
                                   p.x >= hop.to.left && p.x <= hop.to.right;
                return {onTop ? Outcome::OnTarget : Outcome::Elsewhere, {p.x, p.y}, hop.to.centre(), clock};
            }
            const std::optional<Top> live = liveTop(hop.to, hop.toChunk);
            const bool onTop = live && restsOn(*live, {p.x, p.y}, setup_, kRestTolerance);
            Outcome o{onTop ? Outcome::OnTarget : Outcome::Elsewhere, {p.x, p.y}, live ? live->centre() : 0, clock};
            if (onTop && hop.ride > 0) {
                const Outcome r = ride(hop, water.value_or(-1e9f));
                if (r.carried()) return r;
            }
            return o;
        }
    }
    const lh::Vec3 p = frog->entity().position();
    return {Outcome::Restless, {p.x, p.y}, hop.to.centre(), clock};
}

// The frog stands on the moving target for `hop.ride` seconds: it must stay on its top, out
// of the water and out of every wall.
Outcome Rig::ride(const Hop& hop, float water) {
    lh::Engine& engine = game_.engine();
    auto* frog = game_.scene().find<lh::PlayerScript>();
    const lh::PhysicsWorld* physics = game_.services().physics;
    // The frog's box a little inside its collider, so that the top it stands on is not a wall.
    const lh::Vec2 box{2 * setup_.frogHalfWidth - 0.04f, 2 * setup_.frogHalfWidth - 0.04f};
    for (int f = static_cast<int>(std::lround(hop.ride * kFramesPerSecond)); f > 0; --f) {
        engine.frame();
        if (!frog || !frog->entity().activeInHierarchy()) return {Outcome::CarriedIntoWater, {}, 0, 0};
        const lh::Vec3 p = frog->entity().position();
        const lh::Vec2 at{p.x, p.y};
        if (p.y < water - setup_.frogHalfHeight) return {Outcome::CarriedIntoWater, at, 0, 0};
        if (physics)
            for (lh::Collider* c : physics->overlapBox(at, box))
                if (!c->isTrigger && c->entity().layer() == "Block") return {Outcome::CarriedIntoWall, at, 0, 0};
        const std::optional<Top> live = liveTop(hop.to, hop.toChunk);
        // Half its box may hang over the end before the frog counts as carried off.
        if (!live || !restsOn(*live, at, setup_, kRideTolerance, setup_.frogHalfWidth / 2))
            return {Outcome::CarriedOff, at, 0, 0};
    }
    return {Outcome::OnTarget, {}, 0, 0};
}

std::optional<lh::Vec2> Rig::killedWaiting(const Hop& hop, float seconds) {
    ++flights_;
    if (!prepare(hop)) return std::nullopt;
    lh::Scene& scene = game_.scene();
    for (lh::ChompScript* c : scene.findAll<lh::ChompScript>())
        if (!c->isAlwaysChomping) c->entity().setActive(false);
    for (lh::BeeLogic* b : scene.findAll<lh::BeeLogic>())
        b->entity().setActive(false);
    for (lh::SnailoLogic* s : scene.findAll<lh::SnailoLogic>())
        s->entity().setActive(false);
    auto* frog = scene.find<lh::PlayerScript>();
    if (!frog) return std::nullopt;
    lh::Entity& body = frog->entity();
    for (int f = static_cast<int>(std::lround(seconds * kFramesPerSecond)); f > 0; --f) {
        game_.engine().frame();
        if (!body.activeInHierarchy()) return body.position().xy();
    }
    return std::nullopt;
}

Arrival Rig::arrivalOf(const Hop& hop, const Outcome& o) const {
    return {o.at, (hop.arrived ? hop.arrived->frame : 0) + kSettleFrames + o.frame};
}

std::vector<Top> Rig::track(const Hop& hop, int frames) {
    std::vector<Top> out;
    if (!prepare(hop)) return out;
    lh::Engine& engine = game_.engine();
    for (int f = 0; f < frames; ++f) {
        const std::optional<Top> live = liveTop(hop.to, hop.toChunk);
        out.push_back(live.value_or(out.empty() ? hop.to : out.back()));
        engine.frame();
    }
    return out;
}

// The highest water line among the chunks in the world, else the library's.
std::optional<float> Rig::waterOf(const Hop& hop) const {
    std::optional<float> y;
    for (const auto& [chunk, x] : hop.placed)
        if (chunk->waterY && (!y || *chunk->waterY > *y)) y = chunk->waterY;
    return y ? y : setup_.waterY;
}

std::string Rig::sceneText(const Hop& hop) const {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"entities\": [\n{\"name\": \"Main Camera\", \"position\": [%.4f, %.4f, %.4f], "
                  "\"components\": [{\"type\": \"Camera\", \"orthographicSize\": %.4f}]},\n",
                  hop.standX + setup_.cameraLead, setup_.cameraY, setup_.cameraDepth, setup_.cameraSize);
    std::string s = buf;
    for (size_t i = 0; i < hop.placed.size(); ++i) {
        const auto& [chunk, x] = hop.placed[i];
        std::snprintf(buf, sizeof buf, "{\"template\": \"%s\", \"name\": \"%s%zu\", \"position\": [%.4f, 0, 0]},\n",
                      chunk->tmpl->assetName().c_str(), kPlacedName, i, x);
        s += buf;
    }
    const float frogY = hop.arrived ? hop.arrived->at.y : hop.from.y + setup_.frogHalfHeight;
    const float frogX = hop.arrived ? hop.arrived->at.x : hop.standX;
    std::snprintf(buf, sizeof buf,
                  "{\"template\": \"templates/frog\", \"name\": \"Frog\", \"position\": [%.4f, %.4f, 0]},\n"
                  "{\"template\": \"templates/anchor\", \"name\": \"Anchor\", \"position\": [%.4f, %.4f, %.4f]}\n]}",
                  frogX, frogY, frogX, frogY + setup_.hookAboveFrog, setup_.anchorDepth);
    return s + buf;
}

// Every chunk as the play camera sees it, one picture every screen width from its first
// platform on, with the frog standing there: for looking at the course without playing it.
void takePictures(const std::vector<const Chunk*>& chunks, const PlaySetup& setup, const std::string& dir,
                  const std::string& assetDir) {
    lh::EngineOptions options;
    options.headless = true;
    options.offscreen = true;
    options.assetDir = assetDir;
    options.dataDir = (std::filesystem::temp_directory_path() / "lilyhop-chunk-checker").string();
    lh::Game game(options);
    game.loadProject();
    std::filesystem::create_directories(dir);
    // The play camera's backdrop: sky and hills ride on the camera.
    const std::string camera =
        "{\"name\": \"Main Camera\", \"components\": [{\"type\": \"Camera\", \"orthographicSize\": " +
        fmt(setup.cameraSize) +
        ", \"backgroundColor\": \"#C4E3F6\"}], \"children\": ["
        "{\"name\": \"Sky\", \"position\": [0, 0, 40], \"scale\": [1.2, 1.2, 1], \"components\": [{\"type\": "
        "\"Sprite\", \"picture\": \"art/backdrop/sky\", \"sortingLayer\": \"Sky\"}]},"
        "{\"name\": \"Hills\", \"position\": [0, -5.1, 35], \"components\": [{\"type\": \"Sprite\", \"picture\": "
        "\"art/backdrop/hills\", \"sortingLayer\": \"Far\", \"drawMode\": \"tiled\", \"size\": [12, 2]}]}]}";
    int index = 0;
    for (const Chunk* c : chunks) {
        ++index;
        if (c->tops.empty()) continue;
        const Top& first = c->tops.front();
        const std::string text = "{\"entities\": [" + camera + ", {\"template\": \"" + c->tmpl->assetName() +
                                 "\"}, {\"template\": \"templates/frog\", \"position\": [" + fmt(first.centre()) +
                                 ", " + fmt(first.y + setup.frogHalfHeight) + ", 0]}]}";
        lh::AssetLibrary* assets = game.services().assets;
        game.scene().setBuilder([assets, text](lh::Scene& sc) { assets->loadSceneText(sc, text, "pictures.json"); });
        game.scene().reloadNow();
        auto* cam = game.scene().find<lh::Camera>();
        if (!cam) continue;
        std::string name = c->name;
        std::replace(name.begin(), name.end(), '/', '-');
        const float width = 2 * setup.cameraSize * static_cast<float>(cam->screenSize().width) /
                            static_cast<float>(std::max(1, cam->screenSize().height));
        float x = first.centre() + setup.cameraLead;
        for (int k = 0; x - width / 2 < c->end.x; ++k, x += width) {
            cam->entity().setPosition({x, setup.cameraY, setup.cameraDepth});
            for (int f = 0; f < 3; ++f)
                game.engine().frame();
            char file[64];
            std::snprintf(file, sizeof file, "%02d-%s-%d.png", index, name.c_str(), k);
            const std::string path = (std::filesystem::path(dir) / file).string();
            if (!game.engine().screenshot(path)) std::fprintf(stderr, "could not write %s\n", path.c_str());
        }
    }
}

}  // namespace chunkcheck
