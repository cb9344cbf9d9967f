// The canvas: rich text, layout in canvas units, draw order, buttons, the joystick, bars and labels.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Must.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/PictureLibrary.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"
#include "platform/ui/Bar.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasRoot.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichText.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTypes.h"

namespace lh {
namespace {

using lh::test::must;

// ---- a render target that records what the canvas asks of it ---------------------------

class RecordedTexture : public Texture {
public:
    // Copies the w × h × 4 bytes, so the caller's buffer need not outlive the call. The cast makes
    // the product a size_t before it can overflow an int.
    RecordedTexture(int w, int h, const uint8_t* rgba)
        : Texture(w, h), pixels(rgba, rgba + static_cast<size_t>(w) * h * 4) {}
    // The new pixels must have the size the texture was made with, because width() and height()
    // decide how many bytes are read.
    void update(const uint8_t* rgba) override {
        pixels.assign(rgba, rgba + static_cast<size_t>(width()) * height() * 4);
    }
    // Four bytes a pixel, row after row without padding; coloursIn relies on this to find a pixel.
    std::vector<uint8_t> pixels;
};

// One request from the canvas, flattened so that fills, pictures and textures share a single list
// in the order they were asked for.
struct DrawCall {
    enum Kind { Rect, Picture, Texture } kind;
    ScreenRect rect;
    Color color;  // fill colour or tint
    // The address of the picture or texture, kept for telling which one was drawn; null for a
    // filled rectangle.
    const void* what = nullptr;
    SourceRect source;
};

// Draws nothing and only notes the requests. The list grows over successive draws, so a test that
// looks at one frame clears `calls` before it.
class RecordingTarget : public RenderTarget {
public:
    explicit RecordingTarget(PixelSize size) : size(size) {}
    PixelSize screenSize() const override { return size; }
    void drawPicture(const lh::Picture& p, const ScreenRect& r, const DrawOptions& o) override {
        calls.push_back({DrawCall::Picture, r, o.tint, &p, o.source});
    }
    void drawTexture(const lh::Texture& t, const ScreenRect& r, const DrawOptions& o) override {
        calls.push_back({DrawCall::Texture, r, o.tint, &t, o.source});
    }
    // The last float is not recorded, so tests cannot check it through this target.
    void fillRect(const ScreenRect& r, Color c, float) override {
        calls.push_back({DrawCall::Rect, r, c, nullptr, {}});
    }
    // Ownership goes to the caller. lastTexture keeps a plain pointer to the same object and is
    // good only as long as the caller holds on to the texture.
    std::unique_ptr<lh::Texture> createTexture(int w, int h, const uint8_t* rgba) override {
        ++texturesCreated;
        auto t = std::make_unique<RecordedTexture>(w, h, rgba);
        lastTexture = t.get();
        return t;
    }

    PixelSize size;
    std::vector<DrawCall> calls;
    // Counts creations only; an update of an existing texture does not raise it.
    int texturesCreated = 0;
    RecordedTexture* lastTexture = nullptr;
};

// ---- a behaviour buttons call ----------------------------------------------------------

class Counter : public Behaviour {
public:
    // Keeps the sum and the number of calls apart, so a test can tell one call with 14 from two
    // with 7.
    void Add(int n) {
        total += n;
        ++calls;
    }
    void Ping() { ++pings; }
    int total = 0;
    int calls = 0;
    int pings = 0;
};

// Holds a whole scene with its services, canvas and input, without a window. The scene is declared
// last and so is destroyed first, while the services it was built from still exist.
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        services.time = &time;
        services.types = &types;
        services.canvas = &canvas;
        // Buttons name their operation as text, so "Add" and "Ping" must be registered here before
        // a press can reach the counter.
        types.add<Counter>("Counter").op("Add", &Counter::Add).op("Ping", &Counter::Ping);
        registerUiTypes(types);
    }

    // Elements need a canvas root above them; tests create theirs here and hang elements below it.
    Entity& makeRoot(const std::string& name = "Canvas") {
        Entity& root = scene.createEntity(name);
        root.add<CanvasRoot>();
        return root;
    }
    /// An element: its pivot `at` canvas units from the anchor point of the parent.
    Entity& element(Entity& parent, const std::string& name, Vec2 at, Vec2 size, Vec2 anchor = {0.5f, 0.5f},
                    Vec2 pivot = {0.5f, 0.5f}) {
        Entity& e = scene.createEntity(name, &parent);
        // The entity's local position serves as the offset in canvas units from the anchor to the
        // pivot, not as a place on the screen.
        e.setLocalPosition(Vec3(at));
        auto& r = e.add<UiRect>();
        r.size = size;
        r.anchor = anchor;
        r.pivot = pivot;
        return e;
    }
    // Gives the element an image with a colour and no picture, which shows up as one recorded call
    // in the draw tests.
    UiImage& fill(Entity& e, Color c) {
        auto& img = e.add<UiImage>();
        img.color = c;
        return img;
    }

    // One frame of pointer input routed through the canvas.
    void down(Vec2 p) {
        frame([&] { input.pointerDown(p); });
    }
    void move(Vec2 p) {
        frame([&] { input.pointerMove(p); });
    }
    void up(Vec2 p) {
        frame([&] { input.pointerUp(p); });
    }
    // Press and release arrive within a single frame, the case of a tap shorter than a frame. A
    // button has to notice both although it never sees a frame with the pointer held.
    void tap(Vec2 p) {
        frame([&] {
            input.pointerDown(p);
            input.pointerUp(p);
        });
    }
    // The order matters: the input frame is opened, then the events are fed into it, and only then
    // does the canvas read them.
    template <class F>
    void frame(F feed) {
        input.beginFrame();
        feed();
        canvas.handlePointer(scene, input);
    }

    Services services;
    FrameTime time;
    TypeRegistry types;
    // At this size a canvas unit is one pixel, so tests that keep it can use the same numbers for
    // both.
    Canvas canvas{{1080, 1920}};
    Input input;
    Scene scene{services};
};

// Compares with a tolerance of a thousandth of a pixel, and labels each failure with the name of
// the rectangle.
void expectRect(const ScreenRect& r, ScreenRect e, const char* what) {
    EXPECT_NEAR(r.x, e.x, 1e-3) << what;
    EXPECT_NEAR(r.y, e.y, 1e-3) << what;
    EXPECT_NEAR(r.w, e.w, 1e-3) << what;
    EXPECT_NEAR(r.h, e.h, 1e-3) << what;
}

// ---- rich text --------------------------------------------------------------------------

const Color kBase = Color::rgba8(10, 20, 30);
const Color kRed = Color::rgba8(255, 0, 0);
const Color kBlue = Color::rgba8(0, 0, 255);

// The expected value is a list of lines, each a list of coloured spans. A line without spans
// stands for an empty line of text.
struct RichCase {
    const char* name;
    const char* text;
    std::vector<Line> expected;
};

// Colours nest like a stack: a closing tag goes back to the colour around it. Mark-up that is not
// understood stays in the text as typed, and a backslash followed by n breaks a line just as a
// real newline does.
TEST(RichText, ParsesMarkUp) {
    const RichCase cases[] = {
        {"plain", "Score 12", {{{{"Score 12", kBase}}}}},
        {"named", "a<color=red>b</color>c", {{{{"a", kBase}, {"b", kRed}, {"c", kBase}}}}},
        {"name in capitals", "<color=BLUE>b</color>", {{{{"b", kBlue}}}}},
        {"#RRGGBB", "<color=#00FF00>g</color>", {{{{"g", Color::rgba8(0, 255, 0)}}}}},
        {"#RRGGBBAA, left open to the end",
         "x<color=#11223380>y z",
         {{{{"x", kBase}, {"y z", Color::rgba8(0x11, 0x22, 0x33, 0x80)}}}}},
        {"nesting returns to the enclosing colour",
         "<color=red>r<color=blue>b</color>r</color>w",
         {{{{"r", kRed}, {"b", kBlue}, {"r", kRed}, {"w", kBase}}}}},
        {"unknown tag kept", "<b>bold</b>", {{{{"<b>bold</b>", kBase}}}}},
        {"unknown colour kept", "<color=sparkly>x", {{{{"<color=sparkly>x", kBase}}}}},
        {"bad hex kept", "<color=#12345>x", {{{{"<color=#12345>x", kBase}}}}},
        {"closing with nothing open kept", "a</color>b", {{{{"a</color>b", kBase}}}}},
        {"lone angle brackets", "1 < 2 <color=red>> 0", {{{{"1 < 2 ", kBase}, {"> 0", kRed}}}}},
        {"unterminated tag", "x <color=red", {{{{"x <color=red", kBase}}}}},
        {"newline", "one\ntwo", {{{{"one", kBase}}}, {{{"two", kBase}}}}},
        {"typed \\n", "one\\ntwo", {{{{"one", kBase}}}, {{{"two", kBase}}}}},
        {"empty line", "a\n\nb", {{{{"a", kBase}}}, {}, {{{"b", kBase}}}}},
        {"colour runs across a break", "<color=red>a\nb</color>c", {{{{"a", kRed}}}, {{{"b", kRed}, {"c", kBase}}}}},
        {"empty text", "", {Line{}}},
    };
    for (const RichCase& c : cases) {
        std::vector<Line> got = parseRichText(c.text, kBase);
        // The counts are asserted before the loops, because the loops index the expected lists by
        // the sizes of the parsed ones.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].spans.size(), c.expected[i].spans.size()) << c.name << ", line " << i;
            for (size_t j = 0; j < got[i].spans.size(); ++j) {
                EXPECT_EQ(got[i].spans[j].text, c.expected[i].spans[j].text) << c.name;
                EXPECT_EQ(got[i].spans[j].color, c.expected[i].spans[j].color) << c.name << ", span " << j;
            }
        }
    }
}

// Joins the text of the spans and drops their colours, so wrapping can be compared as plain
// strings.
std::string plain(const Line& l) {
    std::string s;
    for (const Span& sp : l.spans)
        s += sp.text;
    return s;
}

// With 10 units a character, "the quick" takes 90 of 100 and " brown" would make 150, so the line
// breaks there. Width 0 turns wrapping off. A word too long for the width keeps a line to itself,
// uncut, and leading spaces stay with their word even where that makes 100 against 90.
TEST(RichText, WrapsAtSpacesWithinTheWidth) {
    auto tenPerChar = [](std::string_view s) { return 10.0f * static_cast<float>(s.size()); };
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"the quick brown fox", 100, {"the quick", "brown fox"}},
        {"the quick brown fox", 0, {"the quick brown fox"}},
        {"a verylongwordindeed b", 50, {"a", "verylongwordindeed", "b"}},
        {"  indented text", 90, {"  indented", "text"}},
        {"one\ntwo three", 60, {"one", "two", "three"}},
        {"ab <color=red>cd</color>ef gh", 60, {"ab", "cdef", "gh"}},
    };
    for (const Case& c : cases) {
        // The measuring function is passed in, so wrapping is tested without a font.
        auto lines = wrapRichText(parseRichText(c.text, kBase), c.width, tenPerChar);
        std::vector<std::string> got;
        for (const Line& l : lines)
            got.push_back(plain(l));
        EXPECT_EQ(got, c.lines) << c.text << " at " << c.width;
    }
    // A word split across colours keeps its colours when it moves to the next line.
    auto lines = wrapRichText(parseRichText("ab <color=red>cd</color>ef", kBase), 40, tenPerChar);
    ASSERT_EQ(lines.size(), 2u);
    // "cd" and "ef" have no space between them, so they form one word of two spans and move down
    // together.
    ASSERT_EQ(lines[1].spans.size(), 2u);
    EXPECT_EQ(lines[1].spans[0].color, kRed);
    EXPECT_EQ(lines[1].spans[1].color, kBase);
}

// ---- layout -----------------------------------------------------------------------------

TEST(CanvasUnits, MapToScreenPixelsByHeight) {
    // On the smaller screen 960 pixels stand for 1920 units and 540 for 1080, which gives 0.5
    // pixels a unit both ways.
    struct Case {
        PixelSize screen;
        float scale;
    } cases[] = {{{540, 960}, 0.5f}, {{1080, 1920}, 1.0f}};
    for (const Case& c : cases) {
        Canvas canvas(c.screen);
        EXPECT_FLOAT_EQ(canvas.scale(), c.scale);
        EXPECT_EQ(canvas.canvasToScreen({1080, 1920}),
                  (Vec2{static_cast<float>(c.screen.width), static_cast<float>(c.screen.height)}));
        EXPECT_EQ(canvas.canvasToScreen({200, 100}), (Vec2{200 * c.scale, 100 * c.scale}));
        // Scales of 0.5 and 1 are exact in floating point, so the round trip can be compared for
        // equality.
        EXPECT_EQ(canvas.screenToCanvas(canvas.canvasToScreen({333, 777})), (Vec2{333, 777}));
        EXPECT_FLOAT_EQ(canvas.unitsToPixels(120), 120 * c.scale);
        EXPECT_FLOAT_EQ(canvas.pixelsToUnits(canvas.unitsToPixels(120)), 120);
        EXPECT_EQ(canvas.size(), (Vec2{1080, 1920}));
    }
}

// Screen coordinates start at the bottom left with y upwards. The corner's pivot is at W - 40k and
// its width is 200k, so its left edge is at W - 240k. The title's centre is 300k above the middle
// and half its height is 60k, which puts its bottom at H / 2 + 240k.
TEST_F(UiTest, ElementsSitAtTheirAnchorsOnEveryScreen) {
    Entity& root = makeRoot();
    // 40 units in from the top-right corner, its own top-right corner there.
    Entity& corner = element(root, "Corner", {-40, -40}, {200, 100}, {1, 1}, {1, 1});
    // Centred, 300 units up.
    Entity& title = element(root, "Title", {0, 300}, {600, 120});
    // Inside the title: bottom-left of the title, pivot bottom-left, 10 units in.
    Entity& icon = element(title, "Icon", {10, 10}, {50, 50}, {0, 0}, {0, 0});

    struct Case {
        PixelSize screen;
        float k;
    } cases[] = {{{540, 960}, 0.5f}, {{1080, 1920}, 1.0f}};
    for (const Case& c : cases) {
        // The elements are not touched between the two sizes and nothing is drawn, so the
        // rectangles must follow the canvas when they are asked for.
        canvas.setScreenSize(c.screen);
        float W = static_cast<float>(c.screen.width), H = static_cast<float>(c.screen.height), k = c.k;
        expectRect(must(corner.get<UiRect>()).screenRect(), {W - 240 * k, H - 140 * k, 200 * k, 100 * k}, "corner");
        EXPECT_EQ(must(corner.get<UiRect>()).screenPosition(), (Vec2{W - 40 * k, H - 40 * k}));
        expectRect(must(title.get<UiRect>()).screenRect(), {W / 2 - 300 * k, H / 2 + 240 * k, 600 * k, 120 * k}, "title");
        expectRect(must(icon.get<UiRect>()).screenRect(), {W / 2 - 290 * k, H / 2 + 250 * k, 50 * k, 50 * k}, "icon");
    }
}

// A notch above and a home bar below: what is anchored to an edge moves in by that edge's inset,
// what is centred in the rest stays put between them, and presses find the elements where they
// are drawn.
TEST_F(UiTest, ElementsKeepOutOfTheScreensUnsafeEdges) {
    Entity& root = makeRoot();
    Entity& top = element(root, "Top", {-40, -40}, {200, 100}, {1, 1}, {1, 1});
    Entity& bottom = element(root, "Bottom", {0, 30}, {300, 60}, {0.5f, 0}, {0.5f, 0});
    Entity& middle = element(root, "Middle", {0, 0}, {100, 100});
    fill(top, Color::white());
    auto& button = bottom.add<Button>();
    // Taller than the canvas's own shape. The expected sizes below equal the canvas sizes, so the
    // scale stays 1 here, and the insets move elements without resizing them.
    canvas.setScreenSize({1080, 2340});
    const struct {
        float left, right, top, bottom;
    } insets[] = {{0, 0, 0, 0}, {0, 0, 130, 90}, {60, 20, 0, 0}};
    for (const auto& in : insets) {
        SCOPED_TRACE(std::to_string(in.top) + " above, " + std::to_string(in.bottom) + " below");
        canvas.setSafeInsets(in.left, in.right, in.top, in.bottom);
        // With 130 above, the lower edge is at 2340 - 130 - 140 = 2070.
        expectRect(must(top.get<UiRect>()).screenRect(), {1080 - in.right - 240, 2340 - in.top - 140, 200, 100}, "top");
        expectRect(must(bottom.get<UiRect>()).screenRect(), {(1080 + in.left - in.right) / 2 - 150, in.bottom + 30, 300, 60},
                   "bottom");
        // The middle of what is left: with 130 above and 90 below, y is (2340 + 90 - 130) / 2 =
        // 1150. With 60 left and 20 right, x is 560.
        EXPECT_EQ(must(middle.get<UiRect>()).screenPosition(),
                  (Vec2{(1080 + in.left - in.right) / 2, (2340 + in.bottom - in.top) / 2}));
        down({(1080 + in.left - in.right) / 2, in.bottom + 60});
        EXPECT_TRUE(button.isPressed()) << "the press misses the button where it is drawn";
        // Lets go, so the next set of insets starts without a press still held.
        up({(1080 + in.left - in.right) / 2, in.bottom + 60});
    }
}

// Scales multiply on the way down: 0.5 pixels a unit times the pop-up's 0.5 gives 0.25, so the 200
// x 100 child measures 50 x 25 pixels and its offset of 100 units becomes 25. Because the pop-up's
// pivot is its bottom edge, that edge stays at 380 whatever the scale.
TEST_F(UiTest, EntityScaleScalesTheElementAndItsChildrenAboutItsPivot) {
    canvas.setScreenSize({540, 960});
    Entity& root = makeRoot();
    // A pop-up whose pivot is its bottom edge, scaled in halfway.
    Entity& popup = element(root, "Popup", {0, -200}, {800, 600}, {0.5f, 0.5f}, {0.5f, 0});
    Entity& ok = element(popup, "Ok", {0, 100}, {200, 100}, {0.5f, 0}, {0.5f, 0.5f});
    popup.setLocalScale({0.5f, 0.5f, 1});
    // Pivot at (270, 480 - 100) px; the pop-up is 400 x 300 units scaled by 0.5 at 0.5 px/unit.
    expectRect(must(popup.get<UiRect>()).screenRect(), {270 - 100, 380, 200, 150}, "popup");
    // The child's offset and size shrink with the pop-up.
    EXPECT_EQ(must(ok.get<UiRect>()).screenPosition(), (Vec2{270, 380 + 25}));
    expectRect(must(ok.get<UiRect>()).screenRect(), {270 - 25, 405 - 12.5f, 50, 25}, "ok");
}

// Setting a screen position must undo anchor, parent scale and canvas scale together, and leave
// the result in the entity's local position.
TEST_F(UiTest, SetScreenPositionPutsThePivotThere) {
    canvas.setScreenSize({540, 960});
    Entity& root = makeRoot();
    Entity& panel = element(root, "Panel", {100, 50}, {400, 400}, {0, 0}, {0, 0});
    panel.setLocalScale({2, 2, 1});
    Entity& dot = element(panel, "Dot", {0, 0}, {10, 10}, {1, 1});
    must(dot.get<UiRect>()).setScreenPosition({300, 600});
    EXPECT_EQ(must(dot.get<UiRect>()).screenPosition(), (Vec2{300, 600}));
    // Panel: bottom-left at (50, 25) px, 400 px wide after its scale; its top-right is the anchor.
    // 300 - 450 = -150 px, at 0.5 px per unit times the panel's scale 2: -150 units.
    EXPECT_NEAR(dot.localPosition().x, -150, 1e-3);
    // The panel reaches from 25 to 425 pixels upwards, so the anchor is at y = 425 and 600 - 425 =
    // 175 pixels, which are 175 units at one pixel a unit.
    EXPECT_NEAR(dot.localPosition().y, 175, 1e-3);
}

// ---- drawing ----------------------------------------------------------------------------

TEST_F(UiTest, DrawsParentsFirstChildrenInOrderAndSkipsInactive) {
    // Created first, drawn last: the sort order decides, not the order of creation.
    Entity& popups = makeRoot("Popups");
    must(popups.get<CanvasRoot>()).sortOrder = 5;
    Entity& hud = makeRoot("Hud");
    must(hud.get<CanvasRoot>()).sortOrder = 1;

    // Hides an element's number in the red channel, so the order of drawing can be read back from
    // the recorded colours.
    auto colorOf = [](int i) { return Color::rgba8(static_cast<uint8_t>(i), 0, 0); };
    fill(element(popups, "P", {0, 0}, {10, 10}), colorOf(6));
    Entity& a = element(hud, "A", {0, 0}, {10, 10});
    fill(a, colorOf(1));
    fill(element(a, "A1", {0, 0}, {10, 10}), colorOf(2));
    Entity& b = element(hud, "B", {0, 0}, {10, 10});
    fill(b, colorOf(4));
    Entity& c = element(hud, "C", {0, 0}, {10, 10});
    fill(c, colorOf(3));
    must(c.get<UiRect>()).order = -1;  // before its siblings A and B
    Entity& hidden = element(hud, "Hidden", {0, 0}, {10, 10});
    fill(hidden, colorOf(9));
    hidden.setActive(false);
    Entity& b1 = element(b, "B1", {0, 0}, {10, 10});
    fill(b1, colorOf(5));

    RecordingTarget target({1080, 1920});
    canvas.draw(scene, target);
    std::vector<int> drawn;
    for (const DrawCall& d : target.calls)
        drawn.push_back(d.color.r8());
    // Hud comes first with the lower sort order: C with order -1, then A and its child, then B and
    // its child, and last the pop-up. The 9 of the inactive element must not appear.
    EXPECT_EQ(drawn, (std::vector<int>{3, 1, 2, 4, 5, 6}));

    // Deactivating a canvas root hides its whole canvas.
    hud.setActive(false);
    target.calls.clear();
    canvas.draw(scene, target);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].color.r8(), 6);
}

// The entity's opacity passes down to the child, 0.5 × 0.4 = 0.2, but the alpha of the panel's own
// image does not, or the child would come out at 0.1.
TEST_F(UiTest, OpacityMultipliesDownTheHierarchy) {
    Entity& root = makeRoot();
    Entity& panel = element(root, "Panel", {0, 0}, {100, 100});
    fill(panel, Color{1, 1, 1, 0.5f});
    Entity& child = element(panel, "Child", {0, 0}, {10, 10});
    fill(child, Color::white());
    panel.setOpacity(0.5f);
    child.setOpacity(0.4f);
    RecordingTarget target({540, 960});
    canvas.draw(scene, target);
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_FLOAT_EQ(target.calls[0].color.a, 0.25f);  // its own 0.5 alpha times the entity's 0.5
    EXPECT_FLOAT_EQ(target.calls[1].color.a, 0.2f);
    // The canvas follows the target's size.
    EXPECT_FLOAT_EQ(canvas.scale(), 0.5f);
    expectRect(target.calls[1].rect, {270 - 2.5f, 480 - 2.5f, 5, 5}, "child at half scale");
}

// A shifted image shows the picture from the shift onwards, then its start again, inside its
// own rectangle; every whole width of shift shows the picture as it is.
TEST_F(UiTest, AShiftedImageWrapsItsPictureInsideItsRectangle) {
    // The picture is made from SVG text, so the test needs no file.
    PictureLibrary pictures{""};
    const Picture& strip =
        pictures.fromSvgText("test/strip",
                             "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='100'><rect width='400' "
                             "height='100' fill='#FFFFFF'/></svg>");
    Entity& root = makeRoot();
    // The canvas is 1080 x 1920 on a target of the same size: canvas units are pixels.
    Entity& e = element(root, "Strip", {0, 0}, {400, 100});
    auto& image = e.add<UiImage>();
    image.picture = &strip;
    struct Piece {
        ScreenRect rect;
        SourceRect source;
    };
    // 400 x 100 centred on (540, 960).
    const ScreenRect whole{340, 910, 400, 100};
    const std::vector<Piece> unshifted{{whole, {0, 0, 1, 1}}};
    // Shifted by a quarter, the first 300 pixels show the picture from u = 0.25 to its end and the
    // last 100 show its first quarter.
    const std::vector<Piece> quarter{{{340, 910, 300, 100}, {0.25f, 0, 1, 1}},
                                     {{640, 910, 100, 100}, {0, 0, 0.25f, 1}}};
    // Only the fraction of the shift counts: 1.25 and -0.75 both act as 0.25, and 3 as 0. A shift
    // that is not a number is treated as none. With both axes shifted, the rectangle falls into
    // four pieces.
    struct Case {
        Vec2 offset;
        std::vector<Piece> pieces;
    } cases[] = {
        {{0, 0}, unshifted},
        {{0.25f, 0}, quarter},
        {{1.25f, 0}, quarter},
        {{-0.75f, 0}, quarter},
        {{3, 0}, unshifted},
        {{NAN, 0}, unshifted},
        {{0, 0.5f}, {{{340, 910, 400, 50}, {0, 0.5f, 1, 1}}, {{340, 960, 400, 50}, {0, 0, 1, 0.5f}}}},
        {{0.25f, 0.5f},
         {{{340, 910, 300, 50}, {0.25f, 0.5f, 1, 1}},
          {{640, 910, 100, 50}, {0, 0.5f, 0.25f, 1}},
          {{340, 960, 300, 50}, {0.25f, 0, 1, 0.5f}},
          {{640, 960, 100, 50}, {0, 0, 0.25f, 0.5f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset.x) + ", " + std::to_string(c.offset.y));
        image.textureOffset = c.offset;
        RecordingTarget target({1080, 1920});
        canvas.draw(scene, target);
        // A wrong number of pieces ends the test here, before the loop indexes the recorded calls.
        ASSERT_EQ(target.calls.size(), c.pieces.size());
        float area = 0;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const DrawCall& d = target.calls[i];
            EXPECT_EQ(d.what, &strip);
            expectRect(d.rect, c.pieces[i].rect, ("piece " + std::to_string(i)).c_str());
            const SourceRect& s = d.source;
            const SourceRect& want = c.pieces[i].source;
            EXPECT_NEAR(s.u0, want.u0, 1e-5f);
            EXPECT_NEAR(s.v0, want.v0, 1e-5f);
            EXPECT_NEAR(s.u1, want.u1, 1e-5f);
            EXPECT_NEAR(s.v1, want.v1, 1e-5f);
            // Each piece shows as much of the picture as it covers of the rectangle: nothing stretches.
            EXPECT_NEAR((s.u1 - s.u0) * whole.w, d.rect.w, 1e-3f);
            EXPECT_NEAR((s.v1 - s.v0) * whole.h, d.rect.h, 1e-3f);
            area += d.rect.w * d.rect.h;
        }
        // Together with the positions checked above, the sum shows that the pieces leave no gap
        // and do not overlap.
        EXPECT_NEAR(area, whole.w * whole.h, 1e-2f) << "the pieces tile the rectangle";
    }
}

// ---- buttons ----------------------------------------------------------------------------

class ButtonTest : public UiTest {
protected:
    // The base constructor has already run, so Counter is registered and the services are in place
    // when the button is built.
    ButtonTest() {
        counter = &scene.createEntity("Game").add<Counter>();
        root = &makeRoot();
        // 400 x 200 units centred at (540, 600) on a 1080 x 1920 screen.
        Entity& e = element(*root, "Play", {0, -360}, {400, 200});
        button = &e.add<Button>();
        button->target = &counter->entity();
        button->operation = "Add";
        button->hasArgument = true;
        button->argument = 7;
    }
    // The scene owns the three objects pointed to. A test that destroys one must not use its
    // pointer afterwards.
    Counter* counter = nullptr;
    Entity* root = nullptr;
    Button* button = nullptr;
    // The button covers x 340 to 740 and y 500 to 700. Both inside points lie in that area, and
    // the outside one is 100 above its top edge.
    const Vec2 inside{540, 600};
    const Vec2 alsoInside{700, 650};
    const Vec2 outside{540, 800};
};

// The finger may wander within the button between press and release; only the release makes the
// call, and it makes exactly one.
TEST_F(ButtonTest, PressCallsTheOperationWithItsArgument) {
    down(inside);
    EXPECT_EQ(counter->calls, 0) << "a press takes effect when the finger lifts";
    EXPECT_TRUE(button->isPressed());
    move(alsoInside);
    up(alsoInside);
    EXPECT_EQ(counter->calls, 1);
    EXPECT_EQ(counter->total, 7);
    EXPECT_FALSE(button->isPressed());

    tap(inside);
    EXPECT_EQ(counter->total, 14);

    // Without an argument, an operation that takes none.
    button->operation = "Ping";
    // Ping takes no argument, so the flag is cleared along with the change of name.
    button->hasArgument = false;
    tap(inside);
    EXPECT_EQ(counter->pings, 1);
}

// Both entities carry a Counter, so the test can tell which of them a button without a target
// calls.
TEST_F(ButtonTest, EmptyTargetMeansTheButtonsOwnEntity) {
    auto& own = button->entity().add<Counter>();
    button->target = nullptr;
    tap(inside);
    EXPECT_EQ(own.total, 7);
    EXPECT_EQ(counter->calls, 0);
}

// A call needs both ends of the press on the button: the press has to start there and the finger
// has to lift there.
TEST_F(ButtonTest, PressThatEndsElsewhereDoesNothing) {
    struct Case {
        const char* name;
        Vec2 downAt, upAt;
    } cases[] = {
        {"down inside, up outside", inside, outside},
        {"down outside, up inside", outside, inside},
    };
    for (const Case& c : cases) {
        down(c.downAt);
        move(c.upAt);
        up(c.upAt);
        EXPECT_EQ(counter->calls, 0) << c.name;
    }
    // Sliding off shows the button released; sliding back on still presses it.
    down(inside);
    move(outside);
    EXPECT_FALSE(button->isPressed());
    move(inside);
    EXPECT_TRUE(button->isPressed());
    up(inside);
    // The two cases above added nothing, so this one call comes from the finger that slid off and
    // back.
    EXPECT_EQ(counter->calls, 1);
}

TEST_F(ButtonTest, DisabledButtonIgnoresPressesAndDrawsDimmed) {
    // White makes the dimming measurable: a lower red value or alpha can only come from the
    // disabled look.
    fill(button->entity(), Color::white());
    button->interactable = false;
    tap(inside);
    down(inside);
    EXPECT_FALSE(button->isPressed());
    up(inside);
    EXPECT_EQ(counter->calls, 0);

    RecordingTarget target({1080, 1920});
    canvas.draw(scene, target);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_LT(target.calls[0].color.r, 0.8f);
    EXPECT_LT(target.calls[0].color.a, 1.0f);

    // Switched off while the finger is on it: lifting does nothing either.
    button->interactable = true;
    down(inside);
    button->interactable = false;
    up(inside);
    EXPECT_EQ(counter->calls, 0);
}

// The 400 x 200 button shrinks to 380 x 190 around its centre, which is its pivot, so the middle
// of the rectangle must not move.
TEST_F(ButtonTest, PressedButtonDrawsSmallerAndDarker) {
    fill(button->entity(), Color::white());
    RecordingTarget target({1080, 1920});
    canvas.draw(scene, target);
    ASSERT_EQ(target.calls.size(), 1u);
    // Copied by value, because the list it comes from is cleared before the next draw.
    const DrawCall normal = target.calls[0];

    down(inside);
    target.calls.clear();
    canvas.draw(scene, target);
    ASSERT_EQ(target.calls.size(), 1u);
    const DrawCall pressed = target.calls[0];
    EXPECT_NEAR(pressed.rect.w, normal.rect.w * 0.95f, 1e-3);
    EXPECT_NEAR(pressed.rect.h, normal.rect.h * 0.95f, 1e-3);
    EXPECT_NEAR(pressed.rect.x + pressed.rect.w / 2, normal.rect.x + normal.rect.w / 2, 1e-3) << "about its pivot";
    EXPECT_LT(pressed.color.r, normal.color.r);
    // Alpha stays as it was, which sets the pressed look apart from the disabled one, where it
    // drops.
    EXPECT_FLOAT_EQ(pressed.color.a, normal.color.a);

    up(inside);
    target.calls.clear();
    canvas.draw(scene, target);
    expectRect(target.calls[0].rect, normal.rect, "released");
}

// Presses go to whatever is drawn last at that point. An image without a button hands the press up
// to a button above it in the hierarchy, and where there is none it swallows the press.
TEST_F(ButtonTest, TopmostElementTakesThePress) {
    // A second button drawn later over the first.
    Entity& over = element(*root, "Over", {0, -360}, {100, 100});
    auto& overButton = over.add<Button>();
    overButton.target = &counter->entity();
    overButton.operation = "Ping";
    tap(inside);
    EXPECT_EQ(counter->pings, 1);
    EXPECT_EQ(counter->calls, 0);
    // Outside the small one, the big one beneath still works.
    tap(alsoInside);
    EXPECT_EQ(counter->calls, 1);

    // An icon on the button (drawn over it) passes the press to its button.
    Entity& icon = element(button->entity(), "Icon", {150, 0}, {60, 60});
    // The icon covers x 660 to 720 around (690, 600), clear of the small button, which ends at
    // 590.
    fill(icon, Color::white());
    tap({540 + 150, 600});
    EXPECT_EQ(counter->calls, 2);

    // A pop-up's backdrop over everything keeps presses off the buttons under it.
    Entity& backdrop = element(*root, "Backdrop", {0, 0}, {1080, 1920});
    // The backdrop hangs under the root and not under a button, so there is nobody to pass its
    // presses on to.
    UiImage& dim = fill(backdrop, Color::black().withAlpha(0.5f));
    tap(inside);
    tap({540 + 150, 600});
    EXPECT_EQ(counter->calls, 2);
    EXPECT_EQ(counter->pings, 1);
    // With the flag off, the image is still in front but presses go through it to the button.
    dim.blocksPointer = false;
    tap(alsoInside);
    EXPECT_EQ(counter->calls, 3);
}

TEST_F(ButtonTest, CallToAnOperationNobodyHasIsLogged) {
    LogCapture log;
    button->operation = "Jump";
    tap(inside);
    EXPECT_EQ(counter->calls, 0);
    // Exactly one line, so an unknown operation is reported once for the press.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Jump"), std::string::npos);

    // A target destroyed since: no call, no crash.
    log.clear();
    button->operation = "Add";
    scene.destroy(&counter->entity());
    // The end of the frame finishes the removal, so the button is left with a target that no
    // longer exists. `counter` dangles from here on, which is why only the log is checked.
    scene.endFrame();
    tap(inside);
    EXPECT_EQ(log.lines().size(), 1u);
}

// ---- joystick ---------------------------------------------------------------------------

TEST_F(UiTest, JoystickFollowsTheFingerFromWhereItWentDown) {
    canvas.setScreenSize({540, 960});
    Entity& root = makeRoot();
    // The bottom half of the screen.
    Entity& area = element(root, "Stick", {0, 0}, {1080, 960}, {0.5f, 0}, {0.5f, 0});
    auto& stick = area.add<FloatingJoystick>();
    stick.radius = 200;  // 100 px at this screen's scale
    const Vec2 start{200, 300};

    EXPECT_EQ(stick.direction(), (Vec2{}));
    down(start);
    EXPECT_TRUE(stick.isHeld());
    EXPECT_EQ(stick.downPoint(), start);
    // Zero right after the press, although the finger is not at the centre of the area: the place
    // it went down is the origin.
    EXPECT_EQ(stick.direction(), (Vec2{}));

    struct Case {
        Vec2 finger;
        Vec2 expected;
    } cases[] = {
        {{250, 300}, {0.5f, 0}},
        {{200, 240}, {0, -0.6f}},
        {{500, 300}, {1, 0}},  // far past the radius: clamped
        {{200 + 300, 300 + 400}, {0.6f, 0.8f}},
        {{200 - 60, 300 + 80}, {-0.6f, 0.8f}},  // exactly the radius
    };
    // The finger stays down through all the cases, so a clamped position must not leave a trace in
    // the next one.
    for (const Case& c : cases) {
        move(c.finger);
        Vec2 d = stick.direction();
        EXPECT_NEAR(d.x, c.expected.x, 1e-5);
        EXPECT_NEAR(d.y, c.expected.y, 1e-5);
        EXPECT_LE(d.length(), 1.0f + 1e-6f);
    }

    RecordingTarget target({540, 960});
    canvas.draw(scene, target);
    // The area itself has no image, so the two calls are the stick's own.
    EXPECT_EQ(target.calls.size(), 2u) << "base and knob while held";

    up({500, 300});
    EXPECT_FALSE(stick.isHeld());
    EXPECT_EQ(stick.direction(), (Vec2{}));
    target.calls.clear();
    canvas.draw(scene, target);
    EXPECT_TRUE(target.calls.empty()) << "hidden once the finger lifts";

    // A press outside its area does not wake it.
    down({200, 700});
    // The area is 480 pixels high from the bottom edge, and this press is at 700.
    EXPECT_FALSE(stick.isHeld());
    up({200, 700});
}

// ---- bar --------------------------------------------------------------------------------

TEST_F(UiTest, BarFillSetsScaleXAndGrowsFromTheLeft) {
    Entity& root = makeRoot();
    // The pivot is the middle of the left edge, at (240, 960). Scaling about it keeps that edge
    // fixed, so the bar grows to the right only.
    Entity& e = element(root, "Power", {-300, 0}, {600, 40}, {0.5f, 0.5f}, {0, 0.5f});
    auto& bar = e.add<Bar>();
    RecordingTarget target({1080, 1920});
    // The values go up and down, with 0 in between, to show that the width follows the latest fill
    // and that an empty bar does not stay hidden.
    for (float f : {0.25f, 1.0f, 0.0f, 0.6f}) {
        bar.setFill(f);
        EXPECT_FLOAT_EQ(e.localScale().x, f);
        target.calls.clear();
        canvas.draw(scene, target);
        // At zero the bar must ask for nothing at all, not for a rectangle without width.
        if (f == 0) {
            EXPECT_TRUE(target.calls.empty());
            continue;
        }
        ASSERT_EQ(target.calls.size(), 1u);
        expectRect(target.calls[0].rect, {240, 940, 600 * f, 40}, "bar");
    }
    // A fill above 1 is cut to 1, both in what the bar reports and in the scale it sets, so it
    // cannot outgrow its frame.
    bar.setFill(1.7f);
    EXPECT_FLOAT_EQ(bar.fill(), 1);
    EXPECT_FLOAT_EQ(e.localScale().x, 1);
}

// ---- data -------------------------------------------------------------------------------

TEST_F(UiTest, ElementsLoadFromData) {
    AssetLibrary assets{"", types};
    // Set before loading, as the loader and the components it makes may look for the library among
    // the services.
    services.assets = &assets;
    assets.loadSceneText(scene, R"({"entities": [
      {"name": "Game", "components": [{"type": "Counter"}]},
      {"name": "Canvas", "components": [{"type": "CanvasRoot", "sortOrder": 2}], "children": [
        {"name": "Retry", "position": [0, -500],
         "components": [
           {"type": "UiRect", "anchor": [0.5, 0.5], "pivot": [0.5, 0], "size": [480, 160], "order": 3},
           {"type": "Image", "color": "#204060", "preserveAspect": true, "blocksPointer": false},
           {"type": "Button", "target": "Game", "operation": "Add", "hasArgument": true, "argument": 3,
            "interactable": true}],
         "children": [
           {"name": "Caption", "components": [
             {"type": "UiRect", "size": [480, 160]},
             {"type": "Label", "text": "<color=orange>Retry</color>", "fontSize": 64, "color": "white",
              "bold": true, "alignment": "bottomRight", "lineSpacing": 1.2}]}]},
        {"name": "Power", "scale": [1, 1], "components": [
           {"type": "UiRect", "pivot": [0, 0.5]}, {"type": "Bar", "fill": 0.3, "color": "red"}]},
        {"name": "Stick", "components": [
           {"type": "UiRect"}, {"type": "FloatingJoystick", "radius": 90, "baseSize": 250, "knobSize": 100,
            "baseColor": "#FFFFFF40", "knobColor": "white"}]}
      ]}
    ]})",
                         "scenes/ui.json");
    Entity* retry = scene.findPath("Canvas/Retry");
    // The pointers found by path are asserted before use, so a missing element fails the test
    // instead of crashing it.
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(must(must(scene.findPath("Canvas")).get<CanvasRoot>()).sortOrder, 2);
    const UiRect* r = retry->get<UiRect>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pivot, (Vec2{0.5f, 0}));
    EXPECT_EQ(r->size, (Vec2{480, 160}));
    EXPECT_EQ(r->order, 3);
    EXPECT_EQ(must(retry->get<UiImage>()).color, Color::rgba8(0x20, 0x40, 0x60));
    EXPECT_TRUE(must(retry->get<UiImage>()).preserveAspect);
    // The image lets presses through, yet the tap at the end must still work: the button on the
    // same entity takes it.
    EXPECT_FALSE(must(retry->get<UiImage>()).blocksPointer);
    const Label* label = must(scene.findPath("Canvas/Retry/Caption")).get<Label>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "<color=orange>Retry</color>");
    EXPECT_FLOAT_EQ(label->fontSize, 64);
    EXPECT_TRUE(label->bold);
    EXPECT_EQ(label->alignment, TextAlignment::BottomRight);
    EXPECT_FLOAT_EQ(label->lineSpacing, 1.2f);
    Entity* power = scene.findPath("Canvas/Power");
    ASSERT_NE(power, nullptr);
    EXPECT_FLOAT_EQ(must(power->get<Bar>()).fill(), 0.3f);
    // The data gives this entity a scale of 1, so 0.3 shows that loading the fill also applied it.
    EXPECT_FLOAT_EQ(power->localScale().x, 0.3f);
    const auto* stick = must(scene.findPath("Canvas/Stick")).get<FloatingJoystick>();
    ASSERT_NE(stick, nullptr);
    EXPECT_FLOAT_EQ(stick->radius, 90);
    // The last two hex digits of the colour are its alpha.
    EXPECT_EQ(stick->baseColor, Color::rgba8(255, 255, 255, 0x40));

    // The loaded button works: bottom edge 500 units below the centre, 160 high.
    tap({540, 960 - 500 + 80});
    // The argument from the data arrived at the entity that the data names as the target.
    EXPECT_EQ(must(must(scene.findPath("Game")).get<Counter>()).total, 3);
}

// ---- labels -----------------------------------------------------------------------------

bool fontsAvailable() {
    // Both the regular and the bold face must be there; tests that need real letters skip
    // themselves otherwise.
    return std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") &&
           std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
}

// Tallies of nearly pure pixels by colour. `other` catches mixtures, so a colour bleeding into its
// neighbour shows up.
struct ColumnColours {
    int red = 0, green = 0, blue = 0, other = 0;
};

// Counts the well-covered pixels of columns [x0, x1) of a texture by their colour.
ColumnColours coloursIn(const RecordedTexture& t, float from, float to) {
    ColumnColours c;
    // The bounds are fractions of the texture's width, because the width in pixels depends on the
    // font.
    int x0 = static_cast<int>(from * t.width()), x1 = static_cast<int>(to * t.width());
    for (int y = 0; y < t.height(); ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &t.pixels[(static_cast<size_t>(y) * t.width() + x) * 4];
            // Skips the background and the soft edges of letters, leaving only pixels that are
            // nearly opaque.
            if (p[3] < 200) continue;
            if (p[0] > 230 && p[1] < 25 && p[2] < 25)
                ++c.red;
            else if (p[1] > 230 && p[0] < 25 && p[2] < 25)
                ++c.green;
            else if (p[2] > 230 && p[0] < 25 && p[1] < 25)
                ++c.blue;
            else
                ++c.other;
        }
    return c;
}

TEST_F(UiTest, LabelPixelsCarryTheirSpansColours) {
    if (!fontsAvailable()) GTEST_SKIP() << "DejaVu fonts are not installed";
    Entity& root = makeRoot();
    Entity& e = element(root, "Text", {0, 0}, {1000, 200});
    auto& label = e.add<Label>();
    label.fontSize = 60;
    label.color = Color::rgba8(0, 255, 0);
    // Nine equal letters in three colours, the middle three in the label's own. Each colour fills
    // about a third of the width.
    label.text = "<color=red>MMM</color>MMM<color=#0000FF>MMM</color>";
    RecordingTarget target({1080, 1920});
    canvas.draw(scene, target);
    ASSERT_NE(target.lastTexture, nullptr);
    const RecordedTexture& t = *target.lastTexture;
    // The bands stop short of the borders near 0.33 and 0.67, so a letter of the next colour does
    // not slip into the count.
    ColumnColours left = coloursIn(t, 0, 0.3f), middle = coloursIn(t, 0.37f, 0.63f), right = coloursIn(t, 0.7f, 1);
    EXPECT_GT(left.red, 100);
    EXPECT_EQ(left.green + left.blue + left.other, 0);
    EXPECT_GT(middle.green, 100);
    EXPECT_EQ(middle.red + middle.blue + middle.other, 0);
    EXPECT_GT(right.blue, 100);
    EXPECT_EQ(right.red + right.green + right.other, 0);

    // Two lines make a texture about twice as tall.
    int oneLine = t.height();
    label.text = "MMM\nMMM";
    canvas.draw(scene, target);
    // Reads the height through the target again, since the second draw may have replaced the
    // texture that `t` refers to.
    EXPECT_GT(target.lastTexture->height(), oneLine * 3 / 2);
}

// The outline is made of eight shifted copies of one white texture, drawn before the text so that
// the text ends up on top.
TEST_F(UiTest, AnOutlinedLabelDrawsAWhiteSilhouetteTintedRoundItsTextUnderneath) {
    if (!fontsAvailable()) GTEST_SKIP() << "DejaVu fonts are not installed";
    Entity& root = makeRoot();
    Entity& e = element(root, "Score", {0, 0}, {1000, 200});
    auto& label = e.add<Label>();
    label.fontSize = 60;
    label.color = Color::rgba8(20, 40, 60);
    label.text = "<color=red>12</color>3";
    label.outline = 4;
    label.outlineColor = Color::rgba8(255, 240, 200, 128);
    RecordingTarget target({1080, 1920});
    canvas.draw(scene, target);
    std::vector<DrawCall> texts;
    for (const DrawCall& c : target.calls)
        if (c.kind == DrawCall::Texture) texts.push_back(c);
    ASSERT_EQ(texts.size(), 9u) << "eight copies round the text, then the text";
    const DrawCall& text = texts.back();
    // A white tint leaves the texture's own colours as they are, which a text with several colours
    // needs.
    EXPECT_EQ(text.color, Color::white());
    const auto* silhouette = static_cast<const RecordedTexture*>(texts[0].what);
    ASSERT_NE(silhouette, text.what);
    float farthest = 0;
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(texts[i].what, silhouette);
        EXPECT_EQ(texts[i].color, label.outlineColor);
        const float dx = texts[i].rect.x - text.rect.x, dy = texts[i].rect.y - text.rect.y;
        farthest = std::max(farthest, std::hypot(dx, dy));
        // None of the copies may sit close to the text's own place, where it would add nothing to
        // the ring.
        EXPECT_GT(std::hypot(dx, dy), 2.0f) << i;
    }
    // The outline is given in canvas units: 4 units at scale 1 are 4 pixels, give or take one.
    EXPECT_NEAR(farthest, 4 * canvas.scale(), 1.0f);
    // The silhouette is the letters in white, whatever their colours: the tint gives the ring its colour.
    int white = 0, coloured = 0;
    for (size_t i = 0; i < silhouette->pixels.size(); i += 4) {
        const uint8_t* p = &silhouette->pixels[i];
        if (p[3] < 200) continue;
        (p[0] > 240 && p[1] > 240 && p[2] > 240 ? white : coloured)++;
    }
    EXPECT_GT(white, 100);
    EXPECT_EQ(coloured, 0);

    // Without an outline the silhouettes go away altogether, and the text is the only texture
    // drawn.
    label.outline = 0;
    target.calls.clear();
    canvas.draw(scene, target);
    EXPECT_EQ(std::count_if(target.calls.begin(), target.calls.end(),
                            [](const DrawCall& c) { return c.kind == DrawCall::Texture; }),
              1);
}

// The steps build on each other: changes stay in force, and `renders` is the running total, not
// the number for one step. Inserting or reordering a step changes the totals after it.
TEST_F(UiTest, LabelRendersOnlyWhenItsTextChanges) {
    if (!fontsAvailable()) GTEST_SKIP() << "DejaVu fonts are not installed";
    Entity& root = makeRoot();
    Entity& e = element(root, "Score", {0, 0}, {600, 200});
    auto& label = e.add<Label>();
    label.text = "Score 10";
    RecordingTarget big({1080, 1920});
    RecordingTarget small({540, 960});

    struct Step {
        const char* what;
        std::function<void()> change;
        RecordingTarget* target;
        uint64_t renders;
    } steps[] = {
        {"first draw", [] {}, &big, 1},
        {"nothing changed", [] {}, &big, 1},
        {"entity scale (a pop-up scaling in)",
         [&] {
             e.setLocalScale({0.5f, 0.5f, 1});
         },
         &big, 1},
        {"opacity", [&] { e.setOpacity(0.3f); }, &big, 1},
        {"text", [&] { label.setText("Score 11"); }, &big, 2},
        {"colour", [&] { label.setColor(Color::rgba8(255, 165, 0)); }, &big, 3},
        {"font size", [&] { label.fontSize = 30; }, &big, 4},
        {"screen scale", [] {}, &small, 5},
        {"nothing changed again", [] {}, &small, 5},
    };
    // The font size is written straight to the field, without a setter, so the label has to find
    // out at drawing time that its texture is out of date. The smaller screen also forces a new
    // one, because the letters need another pixel size.
    for (const Step& s : steps) {
        s.change();
        s.target->calls.clear();
        canvas.draw(scene, *s.target);
        EXPECT_EQ(label.renderCount(), s.renders) << s.what;
        ASSERT_EQ(s.target->calls.size(), 1u) << s.what;
        EXPECT_EQ(s.target->calls[0].kind, DrawCall::Texture);
    }
    // Scale and opacity only change how the texture is drawn.
    const DrawCall& last = small.calls[0];
    EXPECT_FLOAT_EQ(last.color.a, 0.3f);
    // The width is halved by the entity scale set in the third step, which is applied when the
    // texture is drawn and not when it is made.
    EXPECT_EQ(last.rect.w, small.lastTexture->width() * 0.5f);
}

// The size of the text depends on the font, so the expected position is worked out from the
// recorded one. For BottomRight, x is 140 + 800 - w, which puts the right edge at 940.
TEST_F(UiTest, LabelAlignsItsTextInItsRect) {
    if (!fontsAvailable()) GTEST_SKIP() << "DejaVu fonts are not installed";
    Entity& root = makeRoot();
    Entity& e = element(root, "Text", {0, 0}, {800, 400});  // x 140..940, y 760..1160
    auto& label = e.add<Label>();
    label.text = "Hi";
    RecordingTarget target({1080, 1920});
    struct Case {
        TextAlignment a;
        float h, v;  // where the text sits in the free space: 0 left or bottom, 1 right or top
    } cases[] = {{TextAlignment::TopLeft, 0, 1},
                 {TextAlignment::MiddleCenter, 0.5f, 0.5f},
                 {TextAlignment::BottomRight, 1, 0},
                 {TextAlignment::MiddleLeft, 0, 0.5f}};
    for (const Case& c : cases) {
        label.alignment = c.a;
        target.calls.clear();
        canvas.draw(scene, target);
        ASSERT_EQ(target.calls.size(), 1u);
        const ScreenRect& r = target.calls[0].rect;
        // A text without width would satisfy the position checks below for no good reason.
        ASSERT_GT(r.w, 0);
        EXPECT_NEAR(r.x, 140 + c.h * (800 - r.w), 1);
        EXPECT_NEAR(r.y, 760 + c.v * (400 - r.h), 1);
    }
}

// The first draw, in a wide rectangle, supplies the width and height to compare with, so no font
// measurements are written into the test.
TEST_F(UiTest, LabelWrapsToItsWidth) {
    if (!fontsAvailable()) GTEST_SKIP() << "DejaVu fonts are not installed";
    Entity& root = makeRoot();
    Entity& e = element(root, "Text", {0, 0}, {2000, 400});
    auto& label = e.add<Label>();
    label.text = "tap and hold to pull the frog back";
    RecordingTarget target({1080, 1920});
    canvas.draw(scene, target);
    ASSERT_NE(target.lastTexture, nullptr);
    int wide = target.lastTexture->width(), oneLine = target.lastTexture->height();
    // At 1 / 2.5 of the text's width it takes at least three lines; the check asks only for twice
    // the height, which leaves room for differences in line spacing.
    must(e.get<UiRect>()).size.x = static_cast<float>(wide) / 2.5f;
    canvas.draw(scene, target);
    EXPECT_LE(target.lastTexture->width(), wide / 2.5f);
    EXPECT_GE(target.lastTexture->height(), oneLine * 2);
}

// Four draws, one of them after a change of text, must leave a single line in the log: a label
// that cannot find its font must not fill the log frame after frame.
TEST_F(UiTest, MissingFontIsReportedOnceAndDrawsNothing) {
    LogCapture log;
    setLabelFonts("no-such-font.ttf", "no-such-font-bold.ttf");
    Entity& root = makeRoot();
    auto& label = element(root, "Text", {0, 0}, {800, 400}).add<Label>();
    label.text = "Hello";
    RecordingTarget target({1080, 1920});
    for (int i = 0; i < 3; ++i)
        canvas.draw(scene, target);
    // New text would call for a new rendering, so this tries the missing font again.
    label.text = "Hello again";
    canvas.draw(scene, target);
    // The font choice is not tied to this label or fixture, so it is put back before the checks. A
    // failing ASSERT returns at once and would otherwise leave the missing fonts to later tests.
    useDefaultLabelFonts();
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(target.texturesCreated, 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no-such-font.ttf"), std::string::npos);
}

}  // namespace
}  // namespace lh
