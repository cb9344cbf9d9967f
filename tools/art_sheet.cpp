// Contact sheets of the game's art, to look at: every picture under assets/art/, every frog skin
// in every pose (at phone size and large), the shop's skin previews, and a mock stretch of the course seen through the
// game's camera. Renders offscreen, so it runs without a display.
//
//   lilyhop_art OUT_DIR [ASSET_DIR] [SKIN...]    (each SKIN named also gets a detail sheet)
//   lilyhop_art --icons OUT_DIR                  the web page's icons (web/icons/)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frog/FrogArt.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Random.h"
#include "platform/render/AnimationStep.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameImage.h"
#include "platform/render/Picture.h"
#include "platform/render/PictureLibrary.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"
#include "platform/time/FrameTime.h"

namespace fs = std::filesystem;

namespace lh {
namespace {

constexpr int kSheetW = 1080, kSheetH = 1920;

/// One sheet: a scene seen by a camera whose world units are `pixelsPerUnit` screen pixels,
/// the origin at the bottom-left corner of the sheet.
class Sheet {
public:
    Sheet(PictureLibrary& pictures, int width, int height, float pixelsPerUnit, Color background)
        : pictures_(pictures), renderer_(Renderer::makeOffscreen(width, height)), width_(width), height_(height) {
        services_.time = &time_;
        services_.random = &random_;
        services_.types = &types_;
        services_.renderer = renderer_.get();
        registerRenderTypes(types_);
        scene_ = std::make_unique<Scene>(services_);
        Entity& e = scene_->createEntity("Camera");
        const float halfH = static_cast<float>(height) / 2 / pixelsPerUnit;
        const float halfW = static_cast<float>(width) / 2 / pixelsPerUnit;
        e.setPosition({halfW, halfH, -10});
        Camera& cam = e.add<Camera>();
        cam.orthographicSize = halfH;
        cam.backgroundColor = background;
        ppu_ = pixelsPerUnit;
    }

    float widthUnits() const { return static_cast<float>(width_) / ppu_; }
    float heightUnits() const { return static_cast<float>(height_) / ppu_; }

    /// A picture with its pivot at `at`, scaled by `scale`.
    Sprite& put(const Picture& picture, Vec2 at, float scale = 1, int order = 0) {
        Entity& e = scene_->createEntity(picture.name());
        e.setPosition({at.x, at.y, 0});
        e.setLocalScale({scale, scale, 1});
        Sprite& s = e.add<Sprite>();
        s.picture = &picture;
        s.order = order;
        return s;
    }

    /// A picture fitted into a box (lower-left corner, size), centred, never enlarged past `maxScale`.
    void fit(const Picture& picture, Vec2 corner, Vec2 box, float maxScale = 4, int order = 1) {
        const Vec2 size = picture.worldSize();
        const float scale = std::min({box.x / size.x, box.y / size.y, maxScale});
        const Vec2 pivot = picture.pivot();
        const Vec2 centre{corner.x + box.x / 2, corner.y + box.y / 2};
        put(picture, {centre.x + (pivot.x - 0.5f) * size.x * scale, centre.y + (pivot.y - 0.5f) * size.y * scale},
            scale, order);
    }

    /// A flat coloured rectangle (lower-left corner, size).
    void rect(Vec2 corner, Vec2 size, const std::string& hex, int order = -10) {
        const Picture& p =
            pictures_.fromSvgText("sheet/solid" + hex,
                                  "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><rect "
                                  "width='100' height='100' fill='" +
                                      hex + "'/></svg>");
        Sprite& s = put(p, {corner.x + size.x / 2, corner.y + size.y / 2}, 1, order);
        s.size = size;
    }

    Scene& scene() { return *scene_; }

    std::optional<FrameImage> frame() {
        advanceAnimation(*scene_, 1.0f / 60, random_);
        renderer_->render(*scene_);
        return renderer_->capture();
    }

    bool write(const std::string& path) {
        advanceAnimation(*scene_, 1.0f / 60, random_);
        renderer_->render(*scene_);
        const bool ok = renderer_->screenshot(path);
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
        return ok;
    }

private:
    PictureLibrary& pictures_;
    FrameTime time_;
    Random random_{1};
    TypeRegistry types_;
    std::unique_ptr<Renderer> renderer_;
    Services services_;
    std::unique_ptr<Scene> scene_;
    int width_, height_;
    float ppu_ = 100;
};

std::vector<std::string> artPictureNames(const std::string& assetDir) {
    std::vector<std::string> names;
    const fs::path root = fs::path(assetDir);
    for (const auto& entry : fs::recursive_directory_iterator(root / "art")) {
        if (!entry.is_regular_file()) continue;
        const fs::path& p = entry.path();
        if (p.extension() != ".svg" && p.extension() != ".png") continue;
        std::string name = fs::relative(p, root).replace_extension().generic_string();
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every picture file in a grid, each on a light and a dark tile so pale and dark art both show.
bool artSheet(PictureLibrary& pictures, const std::string& assetDir, const std::string& out) {
    const std::vector<std::string> names = artPictureNames(assetDir);
    // Zoomed through the camera, big pictures only ever shrunk to fit: the renderer rasterises
    // for the camera's scale, so a sprite enlarged by its entity's scale would show pixels.
    Sheet sheet(pictures, kSheetW, kSheetH, 250, Color::rgba8(0x55, 0x5E, 0x66));
    const int cols = 4;
    const int rows = std::max(1, static_cast<int>((names.size() + cols - 1) / cols));
    const float cw = sheet.widthUnits() / cols, ch = sheet.heightUnits() / std::max(rows, 6);
    for (size_t i = 0; i < names.size(); ++i) {
        const int c = static_cast<int>(i) % cols, r = static_cast<int>(i) / cols;
        const Vec2 corner{c * cw, sheet.heightUnits() - (r + 1) * ch};
        sheet.rect(corner + Vec2{0.02f, 0.02f}, {cw - 0.04f, ch - 0.04f}, (c + r) % 2 ? "#E4ECF0" : "#C9D6DE");
        std::string error;
        const Picture* p = pictures.find(names[i], error);
        if (!p) {
            std::fprintf(stderr, "%s\n", error.c_str());
            continue;
        }
        sheet.fit(*p, corner + Vec2{0.05f, 0.05f}, {cw - 0.1f, ch - 0.1f}, 1);
    }
    return sheet.write(out);
}

// Skins down, poses across, at about the size a phone shows the frog.
bool frogSheet(PictureLibrary& pictures, const std::vector<FrogSkin>& skins, const std::string& out) {
    const float ppu = 130;
    Sheet sheet(pictures, kSheetW, kSheetH, ppu, Color::rgba8(0xC4, 0xE3, 0xF6));
    const float cw = sheet.widthUnits() / kFrogPoses.size();
    const float ch = sheet.heightUnits() / static_cast<float>(skins.size());
    for (size_t r = 0; r < skins.size(); ++r)
        for (size_t c = 0; c < kFrogPoses.size(); ++c) {
            const Vec2 corner{c * cw, sheet.heightUnits() - (r + 1) * ch};
            if ((r + c) % 2) sheet.rect(corner, {cw, ch}, "#B5D9EF");
            const std::string name = "art/frog/" + skins[r].name + "/" + std::string(frogPoseName(kFrogPoses[c]));
            sheet.put(pictures.require(name), corner + Vec2{cw / 2, ch / 2});
        }
    return sheet.write(out);
}

// A few skins at a size where every line shows.
bool largeFrogSheet(PictureLibrary& pictures, const std::vector<FrogSkin>& skins, size_t first,
                    const std::string& out) {
    const float ppu = 240;
    Sheet sheet(pictures, kSheetW, kSheetH, ppu, Color::rgba8(0xDD, 0xEE, 0xF7));
    const size_t perSheet = 4;
    const float cw = sheet.widthUnits() / 4, ch = sheet.heightUnits() / 8;
    for (size_t k = 0; k < perSheet && first + k < skins.size(); ++k)
        for (size_t p = 0; p < kFrogPoses.size(); ++p) {
            const size_t cell = k * kFrogPoses.size() + p;
            const size_t c = cell % 4, r = cell / 4;
            const Vec2 corner{c * cw, sheet.heightUnits() - (r + 1) * ch};
            if ((r + c) % 2) sheet.rect(corner, {cw, ch}, "#CFE6F3");
            const std::string name =
                "art/frog/" + skins[first + k].name + "/" + std::string(frogPoseName(kFrogPoses[p]));
            sheet.put(pictures.require(name), corner + Vec2{cw / 2, ch / 2}, 0.95f);
        }
    return sheet.write(out);
}

// The shop's preview of every skin, at about the size the shop shows it.
bool previewSheet(PictureLibrary& pictures, const std::vector<FrogSkin>& skins, const std::string& out) {
    const float ppu = 330;
    Sheet sheet(pictures, kSheetW, kSheetH, ppu, Color::rgba8(0xF4, 0xF1, 0xE6));
    const size_t columns = 3, rows = 5;
    const float cw = sheet.widthUnits() / columns, ch = sheet.heightUnits() / rows;
    for (size_t k = 0; k < skins.size() && k < columns * rows; ++k) {
        const size_t c = k % columns, r = k / columns;
        const Vec2 corner{c * cw, sheet.heightUnits() - (r + 1) * ch};
        sheet.put(pictures.require("art/frog/" + skins[k].name + "/preview"), corner + Vec2{cw / 2, ch / 2});
    }
    return sheet.write(out);
}

// One skin in every pose, as large as the sheet allows: for the fine lines.
bool detailSheet(PictureLibrary& pictures, const FrogSkin& skin, const std::string& out) {
    const float ppu = 470;
    Sheet sheet(pictures, kSheetW, kSheetH, ppu, Color::rgba8(0xDD, 0xEE, 0xF7));
    const float cw = sheet.widthUnits() / 2, ch = sheet.heightUnits() / 4;
    for (size_t p = 0; p < kFrogPoses.size(); ++p) {
        const size_t c = p % 2, r = p / 2;
        const Vec2 corner{c * cw, sheet.heightUnits() - (r + 1) * ch};
        if ((r + c) % 2) sheet.rect(corner, {cw, ch}, "#CFE6F3");
        sheet.put(pictures.require("art/frog/" + skin.name + "/" + std::string(frogPoseName(kFrogPoses[p]))),
                  corner + Vec2{cw / 2, ch / 2});
    }
    return sheet.write(out);
}

// The dead-body items on their own, large, and each skin's idle frog over the course's
// backgrounds at the size of a small phone: the readability check.
bool phoneSheet(PictureLibrary& pictures, const std::vector<FrogSkin>& skins, const std::string& out) {
    // A 540 x 960 screen with the game's 10-unit-tall camera: 96 pixels per unit.
    Sheet sheet(pictures, 540, 960, 96, Color::rgba8(0xC4, 0xE3, 0xF6));
    const float w = sheet.widthUnits(), h = sheet.heightUnits();
    std::string error;
    if (const Picture* sky = pictures.find("art/backdrop/sky", error)) {
        // Tiled sideways as the game draws it; its middle shows, as under the game's camera.
        Sprite& s = sheet.put(*sky, {w / 2, h / 2}, 1, -20);
        s.drawMode = SpriteDrawMode::Tiled;
        s.size = {w, sky->worldSize().y};
    }
    if (const Picture* water = pictures.find("art/backdrop/water", error)) {
        // One picture deep, its surface 3.2 units up, wherever the picture's pivot puts it.
        const Vec2 deep = water->worldSize();
        Sprite& s = sheet.put(*water, {w / 2, 3.2f - (1 - water->pivot().y) * deep.y}, 1, -5);
        s.drawMode = SpriteDrawMode::Tiled;
        s.size = {w, deep.y};
    }
    const size_t perRow = 5;
    for (size_t i = 0; i < skins.size(); ++i) {
        const float x = 0.6f + static_cast<float>(i % perRow) * 1.05f;
        const float y = h - 1.1f - static_cast<float>(i / perRow) * 0.9f;
        sheet.put(pictures.require("art/frog/" + skins[i].name + "/idle"), {x, y});
    }
    for (size_t i = 0; i < skins.size(); ++i) {
        const float x = 0.6f + static_cast<float>(i % perRow) * 1.05f;
        const float y = 2.4f - static_cast<float>(i / perRow) * 0.8f;
        sheet.put(pictures.require("art/frog/" + skins[i].name + "/jump"), {x, y}, 1, 2);
    }
    const auto& items = frogItemNames();
    for (size_t i = 0; i < items.size(); ++i)
        sheet.put(pictures.require("art/frog/items/" + items[i]), {1 + static_cast<float>(i) * 1.6f, h - 4.3f}, 1, 3);
    return sheet.write(out);
}

// A stretch of pond as the game would frame it: backdrop, course pieces, frogs, effects.
bool sceneSheet(PictureLibrary& pictures, const std::vector<FrogSkin>& skins, const std::string& out) {
    Sheet sheet(pictures, 1080, 1920, 192, Color::rgba8(0xC4, 0xE3, 0xF6));
    const float w = sheet.widthUnits(), h = sheet.heightUnits();  // 5.625 x 10
    std::string error;
    auto find = [&](const char* name) -> const Picture* {
        const Picture* p = pictures.find(name, error);
        if (!p) std::fprintf(stderr, "%s\n", error.c_str());
        return p;
    };
    auto tiled = [&](const char* name, Vec2 at, Vec2 size, int order) {
        if (const Picture* p = find(name)) {
            Sprite& s = sheet.put(*p, at, 1, order);
            s.drawMode = SpriteDrawMode::Tiled;
            s.size = size;
        }
    };
    auto at = [&](const char* name, Vec2 pos, int order, float scale = 1) {
        if (const Picture* p = find(name)) sheet.put(*p, pos, scale, order);
    };
    const float feet = kFrogFeetBelowCentre;
    const float waterTop = 2.6f;
    if (const Picture* sky = find("art/backdrop/sky"))
        tiled("art/backdrop/sky", {w / 2, h - sky->worldSize().y / 2 + 2}, {w + 0.2f, sky->worldSize().y}, -30);
    at("art/backdrop/cloud1", {1.3f, 8.6f}, -28);
    at("art/backdrop/cloud2", {4.4f, 7.6f}, -28);
    tiled("art/backdrop/hills", {w / 2, waterTop + 0.45f}, {w + 0.2f, 2.5f}, -25);
    if (const Picture* water = find("art/backdrop/water")) {
        const Vec2 deep = water->worldSize();
        tiled("art/backdrop/water", {w / 2, waterTop - (1 - water->pivot().y) * deep.y}, {w + 0.2f, deep.y}, -20);
    }
    sheet.rect({-0.1f, -0.1f}, {w + 0.2f, waterTop - 1.9f}, "#134A60", -21);
    // The bank on the left, a stump, a log, a stone on posts, a wall, a raft.
    const float bankTop = 3.0f, stumpTop = 5.9f, stoneTop = 4.3f, logTop = waterTop + 0.12f, raftTop = 1.9f;
    at("art/course/bank", {0.9f, bankTop}, 0);
    at("art/course/post", {3.2f, stoneTop}, -1);
    at("art/course/post", {4.2f, stoneTop}, -1);
    at("art/course/stone", {3.7f, stoneTop}, 0);
    at("art/course/wall", {5.0f, 6.6f}, 1);
    at("art/course/stump", {1.9f, stumpTop}, 0);
    at("art/course/log", {3.9f, logTop}, 0);
    at("art/course/raft", {1.6f, raftTop}, 0);
    at("art/backdrop/reeds", {0.35f, 2.2f}, 5);
    at("art/backdrop/reeds", {5.2f, 1.6f}, 5);
    // An anchor above the stump with the frog on its ball, one in flight, others at rest.
    at("art/anchor/hook", {1.9f, 7.5f}, 2);
    at("art/anchor/spring", {1.55f, stumpTop + 0.25f}, 2);
    at("art/anchor/ball", {1.9f, 6.75f}, 3);
    auto frog = [&](size_t skin, FrogPose pose, Vec2 pos) {
        if (skin < skins.size())
            sheet.put(pictures.require("art/frog/" + skins[skin].name + "/" + std::string(frogPoseName(pose))), pos, 1,
                      4);
    };
    frog(0, FrogPose::Idle, {1.9f, 6.75f + 0.15f + feet});
    frog(5, FrogPose::Succesful, {0.8f, bankTop + feet});
    frog(9, FrogPose::Jump, {3.1f, 8.2f});
    frog(11, FrogPose::Fall, {4.3f, 5.2f});
    frog(3, FrogPose::DefaultIdle, {3.4f, stoneTop + feet});
    frog(8, FrogPose::IdleOhno, {4.2f, logTop + feet});
    frog(6, FrogPose::Dead, {1.5f, raftTop + 0.22f});
    at("art/fx/dust", {3.1f, stoneTop + 0.06f}, 6);
    at("art/fx/dust", {3.7f, stoneTop + 0.05f}, 6, 0.8f);
    at("art/fx/star", {4.62f, 6.1f}, 6);
    at("art/fx/drop", {2.6f, 2.9f}, 6);
    at("art/fx/drop", {2.8f, 3.1f}, 6, 0.8f);
    return sheet.write(out);
}

}  // namespace
}  // namespace lh

namespace lh {

// The page's icons: the shop's preview of the plain frog on the pond's water, square. The
// maskable one keeps the frog inside the middle 60%, where every launcher's mask leaves it whole.
bool webIcon(PictureLibrary& pictures, int side, float share, const std::string& out) {
    const Picture& preview = pictures.require("art/frog/frog/preview");
    const Vec2 size = preview.worldSize();
    // Rasterised for the camera's scale, at the size it is shown: never a picture enlarged.
    const float ppu = share * static_cast<float>(side) / std::max(size.x, size.y);
    // The renderer draws a 9:16 play area: the square is cut from the middle of a tall one.
    const int tall = side * 16 / 9 + 1;
    Sheet sheet(pictures, side, tall, ppu, Color::rgba8(0x1D, 0x6A, 0x86));
    const Vec2 pivot = preview.pivot();
    const Vec2 centre{sheet.widthUnits() / 2, sheet.heightUnits() / 2};
    sheet.put(preview, {centre.x + (pivot.x - 0.5f) * size.x, centre.y + (pivot.y - 0.5f) * size.y});
    std::optional<FrameImage> frame = sheet.frame();
    if (!frame || frame->size.width != side || frame->size.height < side) {
        std::printf("FAILED %s\n", out.c_str());
        return false;
    }
    FrameImage square;
    square.size = {side, side};
    const size_t row = static_cast<size_t>(side) * 4;
    const size_t top = static_cast<size_t>((frame->size.height - side) / 2);
    square.rgba.assign(frame->rgba.begin() + static_cast<std::ptrdiff_t>(top * row),
                       frame->rgba.begin() + static_cast<std::ptrdiff_t>((top + side) * row));
    const bool ok = Renderer::writePng(square, out);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", out.c_str());
    return ok;
}

bool webIcons(PictureLibrary& pictures, const std::string& out) {
    bool ok = webIcon(pictures, 192, 0.92f, out + "/icon-192.png");
    ok = webIcon(pictures, 512, 0.92f, out + "/icon-512.png") && ok;
    return webIcon(pictures, 512, 0.6f, out + "/icon-maskable-512.png") && ok;
}

}  // namespace lh

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [ASSET_DIR] [SKIN...]\n       %s --icons OUT_DIR\n", argv[0], argv[0]);
        return 2;
    }
    if (std::string(argv[1]) == "--icons") {
        if (argc < 3) return 2;
        fs::create_directories(argv[2]);
        try {
            lh::PictureLibrary pictures(LILYHOP_ASSET_DIR);
            lh::registerFrogArt(pictures, LILYHOP_ASSET_DIR);
            return lh::webIcons(pictures, argv[2]) ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    const std::string out = argv[1];
    const std::string assets = argc > 2 ? argv[2] : LILYHOP_ASSET_DIR;
    fs::create_directories(out);
    try {
        lh::PictureLibrary pictures(assets);
        lh::registerFrogArt(pictures, assets);
        const std::vector<lh::FrogSkin> skins = lh::loadFrogSkins(assets);
        bool ok = lh::artSheet(pictures, assets, out + "/art.png");
        ok = lh::frogSheet(pictures, skins, out + "/frogs.png") && ok;
        for (size_t first = 0, n = 1; first < skins.size(); first += 4, ++n)
            ok = lh::largeFrogSheet(pictures, skins, first, out + "/frogs-large-" + std::to_string(n) + ".png") && ok;
        ok = lh::previewSheet(pictures, skins, out + "/previews.png") && ok;
        ok = lh::phoneSheet(pictures, skins, out + "/phone.png") && ok;
        ok = lh::sceneSheet(pictures, skins, out + "/scene.png") && ok;
        for (int i = 3; i < argc; ++i)
            for (const lh::FrogSkin& skin : skins)
                if (skin.name == argv[i])
                    ok = lh::detailSheet(pictures, skin, out + "/detail-" + skin.name + ".png") && ok;
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
