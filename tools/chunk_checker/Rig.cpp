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
#include "platform/assets/AssetLibrary.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/render/Camera.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"

namespace chunkcheck {

namespace {
// A flight: let the scene settle, drag, hold, let go, then wait for the game's own sign of a
// finished hop: the next anchor, which appears only once the frog is at rest.
constexpr int kSettleFrames = 5;
constexpr int kFlightFrames = 480;
constexpr float kRestTolerance = 0.08f;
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
        case Outcome::Restless:
            return "never came to rest";
        case Outcome::OffScreen:
            return "pull off the screen";
    }
    return "?";
}

Rig::Rig(lh::Game& game, const PlaySetup& setup) : game_(game), setup_(setup) {
    game_.engine().setInputHook([this](uint64_t) {
        if (pending_) pending_(*game_.services().input), pending_ = nullptr;
    });
}

Outcome Rig::fly(const Hop& hop, Shot shot, bool anywhere) {
    ++flights_;
    path_.clear();
    lh::Scene& scene = game_.scene();
    lh::AssetLibrary* assets = game_.services().assets;
    scene.setBuilder([assets, text = sceneText(hop)](lh::Scene& s) { assets->loadSceneText(s, text, "hop.json"); });
    scene.reloadNow();
    for (size_t i = 0; i < hop.placed.size(); ++i)
        if (lh::Entity* root = scene.findPath(kPlacedName + std::to_string(i))) setVariant(*root, *hop.placed[i].first);
    lh::Engine& engine = game_.engine();
    for (int i = 0; i < kSettleFrames; ++i)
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

    const std::optional<float> water = waterOf(hop);
    bool flown = false;
    for (int f = 0; f < kFlightFrames; ++f) {
        engine.frame();
        lh::Entity& body = frog->entity();
        const lh::Vec3 p = body.position();
        path_.push_back({p.x, p.y});
        if (!body.activeInHierarchy() || (water && p.y < *water - setup_.frogHalfHeight))
            return {Outcome::Water, {p.x, p.y}};
        if (frog->target) flown = true;
        auto* next = scene.find<lh::AnchorBehavior>();
        if (flown && !frog->target && next && !next->isShot) {
            const bool onTop = std::fabs(p.y - (hop.to.y + setup_.frogHalfHeight)) < kRestTolerance &&
                               p.x >= hop.to.left && p.x <= hop.to.right;
            return {onTop ? Outcome::OnTarget : Outcome::Elsewhere, {p.x, p.y}};
        }
    }
    const lh::Vec3 p = frog->entity().position();
    return {Outcome::Restless, {p.x, p.y}};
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
    const float frogY = hop.from.y + setup_.frogHalfHeight;
    std::snprintf(buf, sizeof buf,
                  "{\"template\": \"templates/frog\", \"name\": \"Frog\", \"position\": [%.4f, %.4f, 0]},\n"
                  "{\"template\": \"templates/anchor\", \"name\": \"Anchor\", \"position\": [%.4f, %.4f, %.4f]}\n]}",
                  hop.standX, frogY, hop.standX, frogY + setup_.hookAboveFrog, setup_.anchorDepth);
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
        "{\"name\": \"Sky\", \"position\": [0, 0, 40], \"components\": [{\"type\": \"Sprite\", \"picture\": "
        "\"art/backdrop/sky\", \"sortingLayer\": \"Sky\"}]},"
        "{\"name\": \"Hills\", \"position\": [0, -2.3, 35], \"components\": [{\"type\": \"Sprite\", \"picture\": "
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
