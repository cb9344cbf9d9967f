// Every hazard and fly must read at a glance wherever it is met: drawn for real, alone on the
// plain colour of each backdrop it sits on, its outline stands apart from that colour (a
// contrast ratio of 3:1 or more) and it covers at least half as much of the screen as the frog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Must.h"
#include "TempDir.h"
#include "app/Game.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/render/FrameImage.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"

namespace lh {
namespace {

using lh::test::must;

// Relative luminance of an sRGB colour, and the contrast ratio of two, as in WCAG.
float channel(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float luminance(Color c) {
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}
float contrast(Color a, Color b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The backdrops' own colours, as the palette and the light of the hour make them: the pond's sky
// and hills and water by day, the same pond at night, the cavern's wall, its rock and its
// stones.
struct Backdrop {
    const char* name;
    const char* colour;
};
constexpr Backdrop kSky{"sky", "#C4E3F6"}, kSkyTop{"sky above", "#9FD0F0"}, kHills{"hills", "#9FCA9F"},
    kWater{"water", "#1D6A86"}, kNight{"pond at night", "#141B3F"}, kCavern{"cavern wall", "#2C3346"},
    kCavernRock{"cavern rock", "#434D68"}, kStone{"cavern stone", "#6E7F93"};

struct Creature {
    const char* tmpl;
    std::vector<Backdrop> behind;
};

constexpr int kW = 270, kH = 480;  // 9:16, three units high: 160 pixels a unit

class Drawn {
public:
    Drawn() {
        EngineOptions o;
        o.headless = true;
        o.offscreen = true;
        o.keepLastFrame = true;
        o.dataDir = data.string();
        o.screenWidth = kW;
        o.screenHeight = kH;
        game = std::make_unique<Game>(o);
        game->loadProject();
    }
    /// The picture of `tmpl` alone on `background`, as its template draws it at rest: its
    /// particles (slime, pollen) left out, the view centred on its picture.
    FrameImage draw(const std::string& tmpl, const std::string& background) {
        Scene& scene = game->scene();
        for (Entity* r : std::vector<Entity*>(scene.roots()))
            scene.destroy(r);
        scene.endFrame();
        game->services().assets->loadSceneText(
            scene,
            R"({"entities": [{"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera",
                "orthographicSize": 1.5, "backgroundColor": ")" +
                background + R"("}]}, {"template": ")" + tmpl + R"(", "name": "Creature"}]})",
            "creature.json");
        Entity* drawn = nullptr;
        forTree(must(scene.findByName("Creature")), [&](Entity& e) {
            if (auto* p = e.get<ParticleEffect>()) {
                p->stop();
                p->clear();
                p->playOnAwake = false;
            }
            if (e.get<Sprite>() && e.get<Sprite>()->visible && !drawn) drawn = &e;
        });
        // A fish waits under the water, out of sight, until it leaps: draw it leaping.
        if (drawn && !drawn->activeInHierarchy()) drawn->setActive(true);
        if (drawn) {
            const Vec3 at = drawn->position();
            must(scene.findByName("Main Camera")).setPosition({at.x, at.y, -10});
        }
        game->services().renderer->render(scene);
        return *game->services().renderer->capture();
    }

private:
    static void forTree(Entity& e, const std::function<void(Entity&)>& f) {
        f(e);
        for (Entity* c : e.children())
            forTree(*c, f);
    }
    test::TempDir data{"creatures"};
    std::unique_ptr<Game> game;
};

struct Measure {
    int area = 0;               // pixels that are not the background
    float outlineContrast = 0;  // of the outline's most telling band
};

// The outline is the band just inside the silhouette, from the second pixel in (the first is
// the rasteriser's blend with the backdrop) to about 0.04 units in: six pixels at 160 a unit,
// five on a phone's full-height play area. A dark line with a pale rim round it reads
// on light and dark backdrops alike, each by one of its bands: the band that stands out most
// from the backdrop, by the median of its pixels, is the outline's contrast.
Measure measure(const FrameImage& img, Color background) {
    auto isBg = [&](int x, int y) {
        const Color c = img.at(x, y);
        return std::abs(c.r8() - background.r8()) < 6 && std::abs(c.g8() - background.g8()) < 6 &&
               std::abs(c.b8() - background.b8()) < 6;
    };
    const int w = img.size.width, h = img.size.height;
    constexpr int kDeepest = 6;
    // Steps in from the background, counted up to kDeepest + 1.
    std::vector<int> depth(static_cast<size_t>(w * h), kDeepest + 1);
    Measure m;
    std::vector<std::pair<int, int>> front;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (isBg(x, y)) {
                depth[static_cast<size_t>(y * w + x)] = 0;
                front.emplace_back(x, y);
            } else {
                ++m.area;
            }
        }
    for (int d = 1; d <= kDeepest; ++d) {
        std::vector<std::pair<int, int>> next;
        for (auto [x, y] : front)
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                int& nd = depth[static_cast<size_t>(ny * w + nx)];
                if (nd > d) nd = d, next.emplace_back(nx, ny);
            }
        front = std::move(next);
    }
    for (int band = 2; band <= kDeepest; ++band) {
        std::vector<float> ratios;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (depth[static_cast<size_t>(y * w + x)] == band) ratios.push_back(contrast(img.at(x, y), background));
        if (ratios.empty()) continue;
        std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2), ratios.end());
        m.outlineContrast = std::max(m.outlineContrast, ratios[ratios.size() / 2]);
    }
    return m;
}

TEST(CreatureReadability, EveryHazardAndFlyStandsOutFromItsBackdropsAndIsAtLeastHalfTheFrog) {
    const std::vector<Creature> creatures = {
        {"templates/hazards/bee", {kSky, kSkyTop, kHills, kNight}},
        {"templates/insects/fly", {kSky, kSkyTop, kHills, kNight, kCavern, kCavernRock}},
        {"templates/insects/aviator", {kSky, kSkyTop, kHills, kNight, kCavern, kCavernRock}},
        {"templates/hazards/spider", {kSky, kSkyTop, kHills, kNight}},
        {"templates/hazards/fish", {kSky, kWater, kNight}},
        {"templates/hazards/chomper", {kSky, kHills, kNight}},
        {"templates/hazards/redChomper", {kCavern, kCavernRock}},
        {"templates/hazards/snail", {kCavern, kCavernRock, kStone}},
    };
    Drawn drawn;
    const Color plain = *Color::parse("#FF00FF");
    const int frog = measure(drawn.draw("templates/frog", "#FF00FF"), plain).area;
    ASSERT_GT(frog, 1000) << "the frog is drawn";
    for (const Creature& c : creatures) {
        SCOPED_TRACE(c.tmpl);
        const int area = measure(drawn.draw(c.tmpl, "#FF00FF"), plain).area;
        EXPECT_GE(area, frog / 2) << "covers " << area << " pixels against the frog's " << frog;
        for (const Backdrop& b : c.behind) {
            SCOPED_TRACE(b.name);
            const Color bg = *Color::parse(b.colour);
            const Measure m = measure(drawn.draw(c.tmpl, b.colour), bg);
            EXPECT_GE(m.outlineContrast, 3.0f);
        }
    }
}

}  // namespace
}  // namespace lh
