// The composed frog: every skin in every pose is a picture the engine can draw, on one canvas
// with the body at its centre, and bad skin data stops loading with the file named. Also the
// sizes of the course art that data places.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "TempDir.h"
#include "frog/FrogArt.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Random.h"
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

namespace lh {
namespace {

namespace fs = std::filesystem;

// Checks the composed frog three ways: as picture text and sizes, as rendered pixels, and as the
// errors that broken data raises. The picture tests register the art in a PictureLibrary and load
// the same skins separately, so what the library returns under a name can be compared with what
// frogSvg composes directly. The name built here joins the two, and must keep matching the names
// registerFrogArt registers. The BadSkins tests work on a temporary asset directory instead and
// read the text of the LoadError.
std::string pictureName(const FrogSkin& skin, FrogPose pose) {
    return "art/frog/" + skin.name + "/" + std::string(frogPoseName(pose));
}

TEST(FrogArt, EverySkinInEveryPoseIsOnePictureSizeWithTheBodyAtItsPivot) {
    PictureLibrary pictures(LILYHOP_ASSET_DIR);
    registerFrogArt(pictures, LILYHOP_ASSET_DIR);
    const std::vector<FrogSkin> skins = loadFrogSkins(LILYHOP_ASSET_DIR);
    // Also keeps the loop below from passing on an empty list. A skin added to or taken from the
    // data needs this number changed.
    ASSERT_EQ(skins.size(), 13u);

    for (const FrogSkin& skin : skins) {
        // A set drops duplicates, so it ends up as large as the list of poses only if no two poses
        // gave the same text.
        std::set<std::string> faces;
        for (FrogPose pose : kFrogPoses) {
            SCOPED_TRACE(pictureName(skin, pose));
            const Picture& p = pictures.require(pictureName(skin, pose));
            EXPECT_TRUE(p.isVector());
            EXPECT_EQ(p.pixelSize(), (PixelSize{kFrogCanvasPixels, kFrogCanvasPixels}));
            EXPECT_FLOAT_EQ(p.worldSize().x, 1.0f);
            EXPECT_FLOAT_EQ(p.pivot().x, 0.5f);
            EXPECT_FLOAT_EQ(p.pivot().y, 0.5f);
            EXPECT_EQ(p.svgText().find('$'), std::string::npos) << "palette token left in the picture";
            // The pictures are composed side by side: each name holds its own skin and pose.
            EXPECT_EQ(p.svgText(), pictures.applyPalette(frogSvg(skin, pose), "frog"));
            faces.insert(frogSvg(skin, pose));
        }
        EXPECT_EQ(faces.size(), kFrogPoses.size()) << skin.name << ": two poses compose the same picture";
        // The preview is composed by its own function, so the pose loop does not cover it.
        EXPECT_EQ(pictures.require("art/frog/" + skin.name + "/preview").svgText(),
                  pictures.applyPalette(frogPreviewSvg(skin), "frog"))
            << skin.name;
    }
    for (const std::string& item : frogItemNames()) {
        const Picture& p = pictures.require("art/frog/items/" + item);
        EXPECT_GT(p.worldSize().x, 0.1f) << item;
    }
}

// Drawn for real: the body covers the pivot, and nothing reaches the canvas's edge (where the
// rasteriser would cut it off).
TEST(FrogArt, EveryPoseDrawsItsBodyAtTheCentreAndStaysInsideTheCanvas) {
    PictureLibrary pictures(LILYHOP_ASSET_DIR);
    registerFrogArt(pictures, LILYHOP_ASSET_DIR);
    const std::vector<FrogSkin> skins = loadFrogSkins(LILYHOP_ASSET_DIR);

    // 320 / (2 * 2.5) = 64, so the canvas, one unit wide, covers 64 pixels and leaves background
    // on all sides in a 180-pixel-wide image.
    constexpr int kW = 180, kH = 320;  // 9:16; half height 2.5 units: 64 pixels per unit
    // Stands for "nothing drawn here". Art painted in nearly this colour would be taken for
    // background by the probes.
    const Color background = Color::rgba8(255, 0, 255);
    FrameTime time;
    Random random{1};
    TypeRegistry types;
    registerRenderTypes(types);
    auto renderer = Renderer::makeOffscreen(kW, kH);
    // Holds plain pointers to the locals above, so they have to outlive every scene built on it.
    Services services;
    services.time = &time;
    services.random = &random;
    services.types = &types;
    services.renderer = renderer.get();

    // Each channel may be off by up to 7 levels. A pixel of (240, 10, 240) already counts as art,
    // since its red is 15 away, so faint blended edges are noticed too.
    auto isBackground = [&](Color c) { return std::abs(c.r8() - 255) < 8 && c.g8() < 8 && std::abs(c.b8() - 255) < 8; };
    for (const FrogSkin& skin : skins)
        for (FrogPose pose : kFrogPoses) {
            SCOPED_TRACE(pictureName(skin, pose));
            // A new scene for each picture, so that no earlier frog is left in the image.
            Scene scene(services);
            Entity& ce = scene.createEntity("Camera");
            ce.setPosition({0, 0, -10});
            Camera& cam = ce.add<Camera>();
            cam.orthographicSize = 2.5f;
            cam.backgroundColor = background;
            // Left at the origin, in the middle of the camera's view, so the pivot falls on pixel
            // (90, 160). The sprite points into the library, which must outlive the scene.
            scene.createEntity("Frog").add<Sprite>().picture = &pictures.require(pictureName(skin, pose));
            renderer->render(scene);
            const FrameImage img = *renderer->capture();

            EXPECT_FALSE(isBackground(img.at(kW / 2, kH / 2))) << "no body at the pivot";
            // One pixel inside the canvas's 64 x 64 pixel square, all the way round.
            const int x0 = kW / 2 - 31, x1 = kW / 2 + 30, y0 = kH / 2 - 31, y1 = kH / 2 + 30;
            std::string touching;
            // Gathers offsets from the pivot instead of failing pixel by pixel, so that one
            // message shows everywhere the art touches.
            auto probe = [&](int x, int y) {
                if (!isBackground(img.at(x, y)))
                    touching += " (" + std::to_string(x - kW / 2) + ", " + std::to_string(y - kH / 2) + ")";
            };
            // 62 steps walk x from 59 to 120 and y from 129 to 190, all four sides at once. Each
            // corner belongs to two sides, so it can be listed twice.
            for (int i = 0; i <= 61; ++i) {
                probe(x0 + i, y0);
                probe(x0 + i, y1);
                probe(x0, y0 + i);
                probe(x1, y0 + i);
            }
            EXPECT_EQ(touching, "") << "art reaches the edge of the canvas at these pixels from the pivot";
        }
}

TEST(FrogArt, TheDeadBodyLeavesItsItemsOffAndKeepsEverythingElse) {
    const std::vector<FrogSkin> skins = loadFrogSkins(LILYHOP_ASSET_DIR);
    int shedding = 0;
    for (const FrogSkin& skin : skins)
        for (const std::string& item : skin.items) {
            SCOPED_TRACE(skin.name + " sheds " + item);
            ++shedding;
            // Only the worn accessories change; the item stays in the copy's items list. Loading
            // would refuse such a skin, but frogSvg is called on the struct directly.
            FrogSkin without = skin;
            std::erase(without.accessories, item);
            EXPECT_EQ(frogSvg(skin, FrogPose::Dead), frogSvg(without, FrogPose::Dead));
            // Shows that the item is visible on a living frog. Without this, an item that draws
            // nothing would pass the check above.
            EXPECT_NE(frogSvg(skin, FrogPose::Idle), frogSvg(without, FrogPose::Idle));
            // With no other accessory left, bare would equal without, and the dead pictures would
            // rightly be the same.
            if (!without.accessories.empty()) {
                FrogSkin bare = without;
                bare.accessories.clear();
                EXPECT_NE(frogSvg(skin, FrogPose::Dead), frogSvg(bare, FrogPose::Dead))
                    << "the other accessories stay on";
            }
        }
    // Counts items over all skins, so the loops cannot pass by finding none.
    EXPECT_EQ(shedding, 3) << "boot, crown and santa hat";
}

// The course and backdrop art the data places by size: platforms hang from the middle of
// their top edge, so that a platform's position is its walkable surface.
TEST(CourseArt, PicturesHaveTheirWorldSizesAndPlatformsTheirTopPivot) {
    struct Case {
        const char* name;
        Vec2 size;
        float pivotY;  // 1: the top (platforms), 0.5: the centre
    };
    // Water is the odd one out: a pivot of 5/6 on a height of 6 puts 5 units below its position
    // and 1 above.
    const Case cases[] = {
        {"art/anchor/ball", {0.3f, 0.3f}, 0.5f},     {"art/anchor/hook", {0.3f, 0.3f}, 0.5f},
        {"art/anchor/spring", {0.3f, 0.5f}, 0.5f},   {"art/course/bank", {4, 1.2f}, 1},
        {"art/course/log", {2, 0.45f}, 1},           {"art/course/stump", {1.2f, 2.5f}, 1},
        {"art/course/stone", {1.5f, 0.6f}, 1},       {"art/course/wall", {0.5f, 2}, 1},
        {"art/course/raft", {1.6f, 0.35f}, 1},       {"art/course/post", {0.3f, 4}, 1},
        {"art/backdrop/sky", {4, 17}, 0.5f},         {"art/backdrop/water", {4, 6}, 5.0f / 6},
        {"art/backdrop/hills", {8, 2.5f}, 0.5f},     {"art/backdrop/cloud1", {2, 1}, 0.5f},
        {"art/backdrop/cloud2", {2.5f, 1.1f}, 0.5f}, {"art/backdrop/reeds", {1, 1}, 0.5f},
        {"art/fx/dust", {0.2f, 0.2f}, 0.5f},         {"art/fx/star", {0.2f, 0.2f}, 0.5f},
        {"art/fx/drop", {0.12f, 0.12f}, 0.5f},
    };
    PictureLibrary pictures(LILYHOP_ASSET_DIR);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Unlike require, find hands back the reason in error, which the assertion prints. A
        // missing picture ends the test, leaving later cases unchecked.
        const Picture* p = pictures.find(c.name, error);
        ASSERT_NE(p, nullptr) << error;
        EXPECT_NEAR(p->worldSize().x, c.size.x, 1e-4f);
        EXPECT_NEAR(p->worldSize().y, c.size.y, 1e-4f);
        EXPECT_FLOAT_EQ(p->pivot().x, 0.5f);
        EXPECT_NEAR(p->pivot().y, c.pivotY, 1e-5f);
    }
}

/// An asset directory of its own with the real palette and the given skins.json.
class BadSkins : public ::testing::Test {
protected:
    // The palette is a good one, so a failure comes from the skins.json a test writes, unless the
    // test replaces the palette as well.
    void SetUp() override {
        fs::create_directories(dir / "art" / "frog");
        fs::copy_file(fs::path(LILYHOP_ASSET_DIR) / "art" / "palette.json", dir / "art" / "palette.json",
                      fs::copy_options::overwrite_existing);
    }

    // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
    // is complete before anything reads it. Earlier contents are replaced.
    void writeSkins(const std::string& text) { std::ofstream(dir / "art" / "frog" / "skins.json") << text; }

    lh::test::TempDir dir{"frogart"};
};

TEST_F(BadSkins, FailWithTheFileAndThePlaceNamed) {
    // All twelve colours, given as defaults, so a skin in a case needs only its name and the one
    // fault under test.
    const std::string colours =
        R"("body": "frog", "bodyShade": "frogShade", "bodyLight": "frogLight", "outline": "frogDark", "belly": "frogBelly",
           "bellyShade": "frogBellyShade", "eyeWhite": "eyeWhite", "pupil": "pupil", "glint": "white", "mouth": "frogMouth",
           "tongue": "frogTongue", "cheek": "frogBlush")";
    auto file = [&](const std::string& skins) {
        return R"({"type": "FrogSkins", "defaults": {)" + colours + R"(}, "skins": [)" + skins + "]}";
    };
    struct Case {
        const char* what;
        std::string text;  // empty: no file at all
        const char* place;
    };
    // Places count from 0: in "unknown accessory" the crown at 0 is accepted and the sceptre at 1
    // is named. For a repeated name it is the second skin that is reported. The last case has no
    // defaults and gives only body, so bodyShade is the colour found missing.
    const Case cases[] = {
        {"no file", "", ""},
        {"not JSON", "{\"type\": \"FrogSkins\", \"skins\": [", ""},
        {"another kind of file", R"({"type": "ChunkTemplate", "skins": []})", "/type"},
        {"no skins", file(""), "/skins"},
        {"unknown field", file(R"({"name": "frog", "colour": "frog"})"), "/skins/0/colour"},
        {"colour of the wrong type", file(R"({"name": "frog", "body": 7})"), "/skins/0/body"},
        {"not a colour", file(R"({"name": "frog"}, {"name": "blue", "belly": "#12345"})"), "/skins/1/belly"},
        {"unknown accessory", file(R"({"name": "king", "accessories": ["crown", "sceptre"]})"),
         "/skins/0/accessories/1"},
        {"item not worn", file(R"({"name": "king", "accessories": ["cape"], "items": ["crown"]})"), "/skins/0/items/0"},
        {"two skins of one name", file(R"({"name": "frog"}, {"name": "frog"})"), "/skins/1/name"},
        {"colour missing everywhere", R"({"type": "FrogSkins", "skins": [{"name": "frog", "body": "frog"}]})",
         "/skins/0/bodyShade"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's file; removing one that does not exist is no error.
        fs::remove(dir / "art" / "frog" / "skins.json");
        if (!c.text.empty()) writeSkins(c.text);
        PictureLibrary pictures(dir.string());
        try {
            registerFrogArt(pictures, dir.string());
            // Reached only if nothing was thrown. It does not end the test, so the remaining cases
            // still run.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match only at the very start, so this means
            // "begins with".
            EXPECT_EQ(message.rfind("art/frog/skins.json: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.place), std::string::npos) << message;
        }
    }
}

// The skin is faulty too: with a good palette the same text fails at /skins/0/bodyShade. The
// palette's fault has to be the one reported.
TEST_F(BadSkins, APaletteThatDoesNotReadIsNamedNotTheSkins) {
    writeSkins(R"({"type": "FrogSkins", "skins": [{"name": "frog", "body": "frog"}]})");
    std::ofstream(dir / "art" / "palette.json") << R"({"frog": "#123456", "frog": "#654321"})";
    PictureLibrary pictures(dir.string());
    try {
        registerFrogArt(pictures, dir.string());
        ADD_FAILURE() << "registered";
    } catch (const LoadError& e) {
        EXPECT_STREQ(e.what(), "art/palette.json: /frog: the key \"frog\" is given twice");
    }
}

TEST_F(BadSkins, AColourThePaletteDoesNotHaveIsCaughtAtItsPlace) {
    // Readable as data, but only the palette knows the names: registering is what checks them.
    writeSkins(R"({"type": "FrogSkins",
                  "defaults": {"body": "frog", "bodyShade": "frogShade", "bodyLight": "frogLight", "outline": "frogDark",
                               "belly": "frogBelly", "bellyShade": "frogBellyShade", "eyeWhite": "eyeWhite",
                               "pupil": "pupil", "glint": "white", "mouth": "frogMouth", "tongue": "noSuchTongue",
                               "cheek": "frogBlush"},
                  "skins": [{"name": "frog", "tongue": "#F27E8E"}, {"name": "pale", "cheek": "noSuchPink"}]})");
    EXPECT_NO_THROW(loadFrogSkins(dir.string()));
    PictureLibrary pictures(dir.string());
    try {
        // The first skin has a tongue of its own, so the bad default does not touch it. The second
        // falls back on that default and also has a bad cheek; the message must still name the
        // tongue.
        registerFrogArt(pictures, dir.string());
        ADD_FAILURE() << "registered";
    } catch (const LoadError& e) {
        const std::string message = e.what();
        // The second skin takes its tongue from the defaults: that is where the bad name is.
        EXPECT_NE(message.find("art/frog/skins.json: /defaults/tongue"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace lh
