// The backdrops of the course are one scene from the first bank to the pond after the castle:
// walked with the camera across every join of long courses and drawn with the backdrop layers
// alone, no picture stops at a straight vertical line, and no sky shows inside a cave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Must.h"
#include "TempDir.h"
#include "app/Game.h"
#include "camera/CameraZoom.h"
#include "course/BrainScript.h"
#include "course/ChunkTemplate.h"
#include "frog/PlayerScript.h"
#include "platform/physics/Body.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameImage.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Picture.h"
#include "platform/render/Polyline.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"

namespace lh {
namespace {

using lh::test::must;

// 9:16 at 30 pixels a unit for the whole 16-unit-high view: a seam is one column wide whatever
// the scale, and a small frame keeps the walk quick.
constexpr int kW = 270, kH = 480;
// Two neighbouring pixels differ this much in some channel (of 255) to count as a jump.
constexpr int kJump = 24;
// A straight vertical line of jumps at least this many pixels (about 1.3 units) tall, where a
// picture ends, is a seam: the art's own shapes are curved, slanted or outlined.
constexpr int kSeamRows = 40;
// A mouth's rock is this many pixels deep at least (its strokes are two or three).
constexpr int kRockRun = 8;
// A stretch this short (in pixels) between two pieces of cave is inside the cave.
constexpr int kCaveGap = 90;
// How far up a death's shake can lift the view (insideUnitSphere times a shake amount of up to
// 1).
constexpr float kShakeLift = 1.0f;
// Where the frog stands, the camera rests this far ahead of it.
constexpr float kCameraAhead = 1.3f;

bool backdropLayer(const std::string& layer) {
    return layer == "Sky" || layer == "Far" || layer == "Scenery";
}
bool skyLayer(const std::string& layer) {
    return layer == "Sky" || layer == "Far";
}

void forTree(Entity& e, const std::function<void(Entity&)>& f) {
    f(e);
    for (Entity* c : e.children())
        forTree(*c, f);
}

int channelJump(const uint8_t* a, const uint8_t* b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

struct Seam {
    int column;  // the seam lies between this column and the next (from the left)
    int rows;    // how tall its straight line is
};

/// Rows of the image (from the top) where a picture ends beside a column.
struct Rows {
    int from = std::numeric_limits<int>::max(), to = -1;
};

/// The tallest straight vertical line where the picture's colour jumps from one column to the
/// next while the columns beside them run on smoothly, where and as high as a picture ends there
/// (the side of a sprite, the side of one tile of a repeated picture). The set pieces' own
/// straight sides (a tower's, a gate's) lie inside their pictures and are drawn, not cut.
std::optional<Seam> tallestSeam(const FrameImage& img, const std::vector<Rows>& pictureEnds) {
    const int w = img.size.width, h = img.size.height;
    auto px = [&](int x, int row) { return img.rgba.data() + (static_cast<size_t>(row) * w + x) * 4; };
    auto jumps = [&](int x, int row) { return channelJump(px(x, row), px(x + 1, row)) > kJump; };
    auto sharp = [&](int x, int row) {
        if (!jumps(x, row)) return false;
        // A one-column step: the same row runs on smoothly just left and just right of it.
        return (x < 1 || !jumps(x - 1, row)) && (x + 2 >= w || !jumps(x + 1, row));
    };
    std::optional<Seam> worst;
    for (int x = 0; x + 1 < w; ++x) {
        const Rows ends = pictureEnds[static_cast<size_t>(x)];
        int run = 0, best = 0;
        for (int row = std::max(ends.from, 0); row <= std::min(ends.to, h - 1); ++row) {
            run = sharp(x, row) ? run + 1 : 0;
            best = std::max(best, run);
        }
        if (best >= kSeamRows && (!worst || best > worst->rows)) worst = Seam{x, best};
    }
    return worst;
}

/// The real play scene headless, its course built out, looked at with the backdrops alone.
class CourseWalk {
public:
    explicit CourseWalk(uint64_t seed) {
        EngineOptions o;
        o.headless = true;
        o.offscreen = true;
        o.seed = seed;
        o.dataDir = data.string();
        o.screenWidth = kW;
        o.screenHeight = kH;
        game = std::make_unique<Game>(o);
        game->loadProject();
        game->services().http = nullptr;
    }
    Scene& scene() { return game->scene(); }
    Renderer& renderer() { return *game->services().renderer; }

    /// Loads the play scene and places chunks until `chunks` are down.
    void build(int chunks) {
        game->load();
        game->engine().frame();
        brain = scene().find<BrainScript>();
        ASSERT_NE(brain, nullptr);
        while (brain->chunks_spawned < chunks)
            brain->Spawn();
        // The frames of the walk are drawn only when looked at, and without the screens on top.
        renderer().setDrawOnlyKeptFrames(true);
        renderer().setCanvasHook(nullptr);
        // The whole view, not the close one of a frog waiting to be pulled.
        if (auto* zoom = scene().find<CameraZoom>()) zoom->setEnabled(false);
        camera = scene().find<Camera>();
        ASSERT_NE(camera, nullptr);
        camera->viewScale = 1;
        restY = camera->entity().position().y;
    }
    /// x of the start of chunk `n` (1 for the first), or of the course's end past the last.
    float startOf(int n) const {
        const std::deque<float>& s = brain->chunkStarts();
        const int i = n - brain->firstStartKept();
        return i < static_cast<int>(s.size()) ? s[static_cast<size_t>(i)] : brain->previous_position.x;
    }
    /// One frame with the frog over `x` (high up, where nothing touches it) and the camera
    /// resting ahead of it as in play (`lift` above its height), so the layers that follow the
    /// camera and the light of the hour are where they would be.
    void standAt(float x, float lift = 0) {
        PlayerScript* player = scene().find<PlayerScript>();
        ASSERT_NE(player, nullptr);
        player->entity().setPosition({x, 3, 0});
        if (Body* body = player->entity().get<Body>()) body->setVelocity({0, 0});
        const Vec3 c = camera->entity().position();
        camera->entity().setPosition({x + kCameraAhead, restY + lift, c.z});
        game->engine().frame();
    }
    /// This frame drawn with the sprites `keep` takes only: no platform, creature, line or
    /// particle.
    FrameImage draw(const std::function<bool(const Sprite&)>& keep) {
        std::vector<Sprite*> hidden;
        std::vector<Polyline*> lines;
        for (Entity* root : std::vector<Entity*>(scene().roots()))
            forTree(*root, [&](Entity& e) {
                if (auto* s = e.get<Sprite>(); s && s->visible && !keep(*s)) {
                    s->visible = false;
                    hidden.push_back(s);
                }
                if (auto* l = e.get<Polyline>(); l && l->enabled) {
                    l->enabled = false;
                    lines.push_back(l);
                }
                if (auto* p = e.get<ParticleEffect>()) p->clear();
            });
        renderer().keepNextFrame();
        renderer().render(scene());
        FrameImage img = *renderer().capture();
        for (Sprite* s : hidden)
            s->visible = true;
        for (Polyline* l : lines)
            l->enabled = true;
        return img;
    }
    FrameImage backdrops() {
        return draw([](const Sprite& s) { return backdropLayer(s.sortingLayer) || isWater(s); });
    }
    FrameImage skyAlone() {
        return draw([](const Sprite& s) { return skyLayer(s.sortingLayer); });
    }
    /// For every screen column, the rows where a backdrop of the course ends between it and the
    /// next one: the sides of every sprite, and the sides of every tile of a repeated picture.
    /// (The layers that ride on the camera do not meet the course's joins.)
    std::vector<Rows> pictureEnds() {
        std::vector<Rows> ends(kW);
        auto mark = [&](float worldX, float bottom, float top) {
            const int from = kH - static_cast<int>(std::ceil(camera->worldToScreen({worldX, top, 0}).y));
            const int to = kH - 1 - static_cast<int>(std::floor(camera->worldToScreen({worldX, bottom, 0}).y));
            // Pictures lie on whole pixels: the line is at the screen x rounded down or up.
            const float sx = camera->worldToScreen({worldX, 0, 0}).x;
            for (int x : {static_cast<int>(std::floor(sx)) - 1, static_cast<int>(std::ceil(sx)) - 1})
                if (x >= 0 && x < kW) {
                    Rows& r = ends[static_cast<size_t>(x)];
                    r.from = std::min(r.from, from);
                    r.to = std::max(r.to, to);
                }
        };
        const float viewLeft = camera->screenToWorld({0, 0}).x, viewRight = camera->screenToWorld({kW, 0}).x;
        for (Entity* root : std::vector<Entity*>(scene().roots()))
            forTree(*root, [&](Entity& e) {
                const Sprite* s = e.get<Sprite>();
                if (!s || !s->visible || !s->picture || !e.activeInHierarchy()) return;
                if (!backdropLayer(s->sortingLayer) && !isWater(*s)) return;
                if (e.parent() == &camera->entity()) return;
                const float scale = std::fabs(e.lossyScale().x);
                const float width = s->drawnSize().x * scale, height = s->drawnSize().y * std::fabs(e.lossyScale().y);
                const float left = e.position().x - s->picture->pivot().x * width;
                const float bottom = e.position().y - s->picture->pivot().y * height, top = bottom + height;
                if (left > viewRight || left + width < viewLeft) return;
                mark(left, bottom, top);
                mark(left + width, bottom, top);
                const float tile = s->picture->worldSize().x * scale;
                if (s->drawMode != SpriteDrawMode::Tiled || tile <= 0 || width / tile > 64) return;
                // Where u, the place in the picture, is a whole number of tiles.
                const float u0 = s->worldTiles ? s->textureOffset.x + left / tile : s->textureOffset.x;
                for (float k = std::ceil(u0); k < u0 + width / tile; k += 1)
                    mark(left + (k - u0) * tile, bottom, top);
            });
        return ends;
    }
    /// For every screen column: 0 where no cave's roof is, 1 where a roof stands whose picture
    /// may open to the sky above its rock (the cave's mouth), 2 where the cave itself is.
    std::vector<int> roofsInView() {
        std::vector<int> r(kW, 0);
        for (Entity* roof : scene().findAllWithTag("Roof")) {
            const Sprite* s = roof->get<Sprite>();
            if (!s || !s->visible || !s->picture || !roof->activeInHierarchy()) continue;
            const Vec2 size = s->drawnSize();
            const Vec3 at = roof->position();
            const int left = static_cast<int>(std::ceil(camera->worldToScreen({at.x - size.x / 2, at.y, 0}).x)) + 1;
            const int right = static_cast<int>(std::floor(camera->worldToScreen({at.x + size.x / 2, at.y, 0}).x)) - 2;
            const int kind = s->picture->name() == "art/backdrop/cavern" ? 2 : 1;
            for (int x = std::max(left, 0); x <= std::min(right, kW - 1); ++x)
                r[static_cast<size_t>(x)] = std::max(r[static_cast<size_t>(x)], kind);
        }
        // A gap between two stretches of cave is in the cave too.
        for (int x = 0, lastCave = -1; x < kW; ++x) {
            if (r[static_cast<size_t>(x)] != 2) continue;
            if (lastCave >= 0 && x - lastCave < kCaveGap) std::fill(r.begin() + lastCave, r.begin() + x, 2);
            lastCave = x;
        }
        return r;
    }
    /// The row (from the bottom) of world height `y`.
    int rowOf(float y) { return static_cast<int>(camera->worldToScreen({0, y, 0}).y); }

    static bool isWater(const Sprite& s) { return s.picture && s.picture->name() == "art/backdrop/water"; }

    test::TempDir data{"seams"};
    std::unique_ptr<Game> game;
    BrainScript* brain = nullptr;
    Camera* camera = nullptr;
    float restY = 0;
};

/// What a walk found: where, and what.
struct Finding {
    std::string what;
    float x;
};

/// Walks the frog from the start of chunk `first` to the end of chunk `last` in steps of `step`,
/// looking at the backdrops at every step. A cave's ceiling (the roof's part above y = 1.5, well
/// over every platform) that shows pixels of the bare sky is a finding too.
std::vector<Finding> walk(CourseWalk& w, int first, int last, float step) {
    std::vector<Finding> found;
    const float from = w.startOf(first), to = w.startOf(last + 1);
    const int ceilingRow = w.rowOf(1.5f);
    int n = 0;
    for (float x = from; x <= to; x += step) {
        // Every other look with the view shaken up as far as a death shakes it.
        w.standAt(x, n++ % 2 ? kShakeLift : 0);
        const FrameImage img = w.backdrops();
        if (auto seam = tallestSeam(img, w.pictureEnds())) {
            std::ostringstream s;
            s << "a seam " << seam->rows << " pixels tall at column " << seam->column << " (world x "
              << w.camera->screenToWorld({static_cast<float>(seam->column + 1), 0}).x << ")";
            found.push_back({s.str(), x});
        }
        // Sky in a cave: any in the cave itself, and under rock in a mouth (above the rock of a
        // mouth is the hill's open sky).
        const std::vector<int> roofs = w.roofsInView();
        if (std::none_of(roofs.begin(), roofs.end(), [](int k) { return k > 0; })) continue;
        const FrameImage sky = w.skyAlone();
        int skyPixels = 0;
        Vec3 skyAt;
        for (int x2 = 0; x2 < kW; ++x2) {
            const int kind = roofs[static_cast<size_t>(x2)];
            if (kind == 0) continue;
            // Rock above: a run of it, not a crack's stroke over the hill's edge.
            int rock = 0;
            bool rockAbove = false;
            for (int y = kH - 1; y >= std::max(ceilingRow, 0); --y) {
                const Color a = img.at(x2, y), b = sky.at(x2, y);
                const int d =
                    std::max({std::abs(a.r8() - b.r8()), std::abs(a.g8() - b.g8()), std::abs(a.b8() - b.b8())});
                if (d > 6) {
                    rockAbove = rockAbove || ++rock >= kRockRun;
                } else {
                    rock = 0;
                    if (kind == 2 || rockAbove) {
                        if (skyPixels++ == 0)
                            skyAt = w.camera->screenToWorld({static_cast<float>(x2), static_cast<float>(y)});
                    }
                }
            }
        }
        if (skyPixels > 0) {
            std::ostringstream s;
            s << "sky in a cave: " << skyPixels << " pixels, the first at (" << skyAt.x << ", " << skyAt.y << ")";
            found.push_back({s.str(), x});
        }
    }
    return found;
}

std::string describe(const std::vector<Finding>& found, const CourseWalk& w) {
    std::ostringstream s;
    int shown = 0;
    for (const Finding& f : found) {
        if (++shown > 12) break;
        int chunk = w.brain->firstStartKept();
        while (chunk + 1 <= w.brain->chunks_spawned && w.startOf(chunk + 1) <= f.x)
            ++chunk;
        s << "\n  frog at x " << f.x << " (chunk " << chunk << ", from " << w.startOf(chunk) << "): " << f.what;
    }
    if (found.size() > 12) s << "\n  ... and " << found.size() - 12 << " more";
    return s.str();
}

// The walk steps by a length that no tile of the art divides, so that every join is seen at
// many offsets of the layers that slide behind.
constexpr float kStep = 0.53f;

TEST(BackdropSeams, EveryJoinOfTheCourseFromTheBankToThePondAfterTheCastleRunsOnWithoutASeam) {
    // Three courses (the chunks of each stage drawn in another order), each from the first bank
    // through the rocks, the cave and the castle to the pond beyond.
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CourseWalk w(seed);
        w.build(36);
        const std::vector<Finding> found = walk(w, 1, 35, kStep);
        EXPECT_TRUE(found.empty()) << found.size() << " looks found something:" << describe(found, w);
    }
}

/// Places the chunks of `stage` whose numbers `picks` lists (from 0), each after the one before.
void lay(CourseWalk& w, size_t stage, std::vector<size_t> picks) {
    const std::vector<const ChunkTemplate*>& stages = w.brain->allTemplates;
    ASSERT_GT(stages.size(), stage);
    for (size_t pick : picks) {
        ASSERT_LT(pick, stages[stage]->Chunks.size());
        w.brain->next_to_spawn = stages[stage]->Chunks[pick];
        w.brain->Spawn();
    }
}
std::vector<size_t> allOf(const CourseWalk& w, size_t stage) {
    std::vector<size_t> all(w.brain->allTemplates.at(stage)->Chunks.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    return all;
}

TEST(BackdropSeams, EveryChunkOfTheRocksTheCaveAndTheCastleJoinsItsNeighbours) {
    // Courses laid by hand, so that no chunk with backdrops of its own goes unseen for want of a
    // seed that draws it: the pond, each chunk of the rocky ground, and the mouth; and the pond,
    // the rocks, the mouth, every chunk of the cavern in a row, the castle and the pond again,
    // all before the castle's place in the schedule (the light after it is the seeds' to see).
    for (size_t rocky = 0; rocky < 3; ++rocky) {
        SCOPED_TRACE("rocky chunk " + std::to_string(rocky));
        CourseWalk w(1);
        w.build(24);
        lay(w, 3, {rocky});
        lay(w, 4, {0});
        lay(w, 5, {0});  // the view reaches into the chunk after the last one walked
        const std::vector<Finding> found = walk(w, 24, 26, kStep);
        EXPECT_TRUE(found.empty()) << found.size() << " looks found something:" << describe(found, w);
    }
    CourseWalk w(1);
    w.build(16);
    lay(w, 3, {0});
    lay(w, 4, {0});
    lay(w, 5, allOf(w, 5));
    lay(w, 6, {0});
    const int castle = w.brain->chunks_spawned;
    ASSERT_LE(castle, BrainScript::firstChunkAfterCastle() - 1) << "the cave is still in the day's light";
    lay(w, 2, {0, 1});
    const std::vector<Finding> found = walk(w, 16, castle + 1, kStep);
    EXPECT_TRUE(found.empty()) << found.size() << " looks found something:" << describe(found, w);
}

/// The `n`th (from 0) active entity named `name` under the course's chunks, or nullptr.
Entity* nthInCourse(Scene& scene, const std::string& name, int n) {
    std::vector<Entity*> all;
    for (Entity* chunk : scene.findAllWithTag("Chunk"))
        forTree(*chunk, [&](Entity& e) {
            if (e.name() == name && e.activeInHierarchy() && e.get<Sprite>()) all.push_back(&e);
        });
    std::sort(all.begin(), all.end(), [](Entity* a, Entity* b) { return a->position().x < b->position().x; });
    return n < static_cast<int>(all.size()) ? all[static_cast<size_t>(n)] : nullptr;
}

TEST(BackdropSeams, TheWalkFindsAFaultMadeOnPurpose) {
    // The same walk must see a fault where one is made: a backdrop cut short, a wall that ends
    // in the open, a water a shade darker than the next.
    struct Fault {
        const char* what;
        int first, last;  // the chunks walked
        std::function<void(Scene&)> make;
        bool sky;  // and sky shows in the cave
    } faults[] = {
        {"the second cave half a unit short, the sky in the gap", 27, 30,
         [](Scene& scene) {
             Entity* cave = nthInCourse(scene, "Cavern", 1);
             ASSERT_NE(cave, nullptr);
             must(cave->get<Sprite>()).size.x -= 0.5f;
             cave->setPosition(cave->position() - Vec3{0.25f, 0, 0});
         },
         true},
        {"the keep's wall stopping short of the corner tower", 31, 31,
         [](Scene& scene) {
             Entity* wall = nthInCourse(scene, "Curtain Wall", 1);
             ASSERT_NE(wall, nullptr);
             must(wall->get<Sprite>()).size.x -= 0.6f;
             wall->setPosition(wall->position() - Vec3{0.3f, 0, 0});
         },
         false},
        {"one chunk's water a shade darker than the next", 18, 22,
         [](Scene& scene) {
             Entity* water = nthInCourse(scene, "Water", 19);
             ASSERT_NE(water, nullptr);
             must(water->get<Sprite>()).color = *Color::parse("#B0B0B0");
         },
         false},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        CourseWalk w(1);
        w.build(f.last + 1);
        // Made after the first look: the light of the hour tints every water when chunks come.
        w.standAt(w.startOf(f.first));
        f.make(w.scene());
        const std::vector<Finding> found = walk(w, f.first, f.last, kStep);
        bool seam = false, sky = false;
        for (const Finding& x : found) {
            seam = seam || x.what.find("seam") != std::string::npos;
            sky = sky || x.what.find("sky") != std::string::npos;
        }
        EXPECT_TRUE(seam) << describe(found, w);
        EXPECT_EQ(sky, f.sky) << describe(found, w);
    }
}

}  // namespace
}  // namespace lh
