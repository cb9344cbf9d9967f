// The frog is drawn once, here, as layers over a few named body points; a pose moves the
// points and picks a face, a skin fills in the colours and adds accessories. Everything is
// composed as SVG text at load, so thirteen skins in eight poses stay consistent and cheap.
//
// Drawing units: the canvas is 200 x 200 units for 100 x 100 pixels, the body's centre at
// (100, 100), y down as in SVG. The frog faces right (the game mirrors it for leftward hops).
#include "frog/FrogArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/render/PictureLibrary.h"

namespace lh {

namespace {

constexpr float kUnits = 200;          // drawing units across the canvas
constexpr float kCx = 100, kCy = 100;  // the body's centre, the pivot of every pose
constexpr float kLine = 3.6f;          // the soft outline around every shape
constexpr float kFace = 3.4f;          // lines drawn on the face (mouth, closed eyes)
constexpr float kDegrees = 3.14159265f / 180;

const char* const kSkinsFile = "art/frog/skins.json";

// ---- a little SVG writer --------------------------------------------------------------------

struct P {
    float x = 0, y = 0;
};
P operator+(P a, P b) {
    return {a.x + b.x, a.y + b.y};
}
P mirrored(P p) {
    return {2 * kCx - p.x, p.y};
}
P polar(float degrees, float length) {
    return {std::cos(degrees * kDegrees) * length, std::sin(degrees * kDegrees) * length};
}

std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    std::string s = buf;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    if (s == "-0") s = "0";
    return s;
}
std::string pt(P p) {
    return num(p.x) + " " + num(p.y);
}
std::string M(P p) {
    return "M" + pt(p);
}
std::string L(P p) {
    return " L" + pt(p);
}
std::string Q(P c, P p) {
    return " Q" + pt(c) + " " + pt(p);
}
std::string C(P c1, P c2, P p) {
    return " C" + pt(c1) + " " + pt(c2) + " " + pt(p);
}
std::string A(float rx, float ry, bool large, bool sweep, P p) {
    return " A" + num(rx) + " " + num(ry) + " 0 " + (large ? "1 " : "0 ") + (sweep ? "1 " : "0 ") + pt(p);
}

class Svg {
public:
    std::string text;

    void circle(P c, float r, const std::string& fill, float opacity = 1) {
        text += "<circle cx=\"" + num(c.x) + "\" cy=\"" + num(c.y) + "\" r=\"" + num(r) + "\" fill=\"" + fill + "\"" +
                alpha(opacity) + "/>";
    }
    void ellipse(P c, float rx, float ry, const std::string& fill, float rotation = 0, float opacity = 1) {
        text += "<ellipse cx=\"" + num(c.x) + "\" cy=\"" + num(c.y) + "\" rx=\"" + num(rx) + "\" ry=\"" + num(ry) +
                "\" fill=\"" + fill + "\"" + alpha(opacity);
        if (rotation != 0) text += " transform=\"rotate(" + num(rotation) + " " + pt(c) + ")\"";
        text += "/>";
    }
    /// A filled shape with the soft outline of its own darker hue.
    void shape(const std::string& d, const std::string& fill, const std::string& line, float width = kLine) {
        text += "<path d=\"" + d + "\" fill=\"" + fill + "\" stroke=\"" + line + "\" stroke-width=\"" + num(width) +
                "\" stroke-linejoin=\"round\"/>";
    }
    void fill(const std::string& d, const std::string& colour, float opacity = 1) {
        text += "<path d=\"" + d + "\" fill=\"" + colour + "\"" + alpha(opacity) + "/>";
    }
    /// An open line with round ends.
    void stroke(const std::string& d, const std::string& colour, float width, float opacity = 1) {
        text += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + num(width) +
                "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"" +
                (opacity < 1 ? " stroke-opacity=\"" + num(opacity) + "\"" : std::string()) + "/>";
    }
    void open(const std::string& transform) { text += "<g transform=\"" + transform + "\">"; }
    void close() { text += "</g>"; }

private:
    static std::string alpha(float opacity) {
        if (opacity >= 1) return {};
        char buf[32];
        std::snprintf(buf, sizeof buf, " fill-opacity=\"%.2f\"", static_cast<double>(opacity));
        return buf;
    }
};

std::string document(float x, float y, float w, float h, const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(w / 2) + "\" height=\"" + num(h / 2) +
           "\" viewBox=\"" + num(x) + " " + num(y) + " " + num(w) + " " + num(h) + "\">" + body + "</svg>";
}

/// A four-pointed sparkle.
std::string sparkle(P c, float s) {
    return M(c + P{0, -s}) + Q(c, c + P{s, 0}) + Q(c, c + P{0, s}) + Q(c, c + P{-s, 0}) + Q(c, c + P{0, -s}) + "Z";
}

// ---- the colours of one skin ---------------------------------------------------------------

std::string token(const std::string& colour) {
    return colour.empty() || colour[0] == '#' ? colour : "$" + colour;
}

struct Ink {
    std::string body, shade, light, line, belly, bellyShade, white, pupil, glint, mouth, tongue, cheek;

    explicit Ink(const FrogSkin& s)
        : body(token(s.body)),
          shade(token(s.bodyShade)),
          light(token(s.bodyLight)),
          line(token(s.outline)),
          belly(token(s.belly)),
          bellyShade(token(s.bellyShade)),
          white(token(s.eyeWhite)),
          pupil(token(s.pupil)),
          glint(token(s.glint)),
          mouth(token(s.mouth)),
          tongue(token(s.tongue)),
          cheek(token(s.cheek)) {}
};

// ---- poses ---------------------------------------------------------------------------------

enum class Eyes { Open, Wide, Happy, Calm, Crossed };
enum class Mouth { Smile, Eager, Grin, Puffed, Gasp, Calm, TongueOut };

/// A limb from its root (hip, shoulder) through its bend (knee, elbow) to its end (ankle,
/// wrist), where the toes fan out along `toes` (degrees, 0 = right, 90 = down).
struct Limb {
    P root, bend, end;
    float toes = 90;
    /// The limb on the far side of the body: drawn in shade.
    bool far = false;
    /// Hangs from behind the body, only what sticks out past it shows (legs always do).
    bool behind = false;
};

/// Limbs are given for the frog's right-hand side of the picture (its back, as it faces
/// right) and the other side is their mirror image unless a pose spells it out.
Limb mirror(const Limb& l) {
    return {mirrored(l.root), mirrored(l.bend), mirrored(l.end), 180 - l.toes, l.far, l.behind};
}

struct Pose {
    /// Degrees clockwise about the body's centre: the whole frog leans with it.
    float tilt = 0;
    float rx = 50, ry = 38;
    Limb legs[2];
    Limb arms[2];
    Eyes eyes = Eyes::Open;
    P look{3, 1};
    Mouth mouth = Mouth::Smile;
    bool brows = false;  // worried brows
    bool blush = false;
    bool cheeks = false;  // puffed out
    /// Pupil size relative to the usual (skins with dark eye sockets glow through small ones).
    float pupilScale = 1;
};

constexpr float kThigh = 22, kShin = 11, kToe = 5.5f, kToeLength = 10;
constexpr float kUpperArm = 10, kForearm = 9, kFinger = 4.8f, kFingerLength = 6.5f;

const Limb kSitLeg{{70, 118}, {48, 122}, {58, 140}, 165};
const Limb kSitArm{{79, 114}, {75, 127}, {79, 139}, 105};

Pose sitting() {
    Pose p;
    p.legs[0] = kSitLeg;
    p.legs[1] = mirror(kSitLeg);
    p.arms[0] = kSitArm;
    p.arms[1] = mirror(kSitArm);
    return p;
}

Pose poseOf(FrogPose pose) {
    Pose p = sitting();
    switch (pose) {
        case FrogPose::Idle:
            break;
        case FrogPose::DefaultIdle:
            p.eyes = Eyes::Calm;
            p.look = {2, 2};
            p.mouth = Mouth::Calm;
            p.blush = true;
            break;
        case FrogPose::IdleOhno:
            p.eyes = Eyes::Wide;
            p.look = {0, 1};
            p.mouth = Mouth::Gasp;
            p.brows = true;
            p.ry = 37;
            p.arms[0] = {{84, 110}, {72, 118}, {70, 104}, 250};
            p.arms[1] = mirror(p.arms[0]);
            break;
        case FrogPose::Succesful:
            p.eyes = Eyes::Happy;
            p.mouth = Mouth::Grin;
            p.blush = true;
            p.arms[0] = {{70, 104}, {50, 96}, {42, 74}, 250, false, true};
            p.arms[1] = mirror(p.arms[0]);
            break;
        case FrogPose::Jump:
            // Rising: stretched tall, leaning into the flight, legs trailing, arms reaching ahead.
            p.tilt = -14;
            p.rx = 45;
            p.ry = 41;
            p.eyes = Eyes::Open;
            p.look = {5, -3};
            p.mouth = Mouth::Eager;
            p.legs[0] = {{80, 126}, {58, 142}, {37, 155}, 142};
            p.legs[1] = {{94, 130}, {75, 146}, {57, 158}, 138, true};
            p.arms[0] = {{124, 114}, {144, 108}, {162, 98}, -15};
            p.arms[1] = {{118, 126}, {138, 126}, {156, 120}, -10, true, true};
            break;
        case FrogPose::Fall:
            // Falling: spread out like a parachute, cheeks full of air.
            p.rx = 51;
            p.ry = 37;
            p.look = {2, 5};
            p.mouth = Mouth::Puffed;
            p.cheeks = true;
            p.legs[0] = {{72, 124}, {46, 130}, {36, 152}, 115};
            p.legs[1] = mirror(p.legs[0]);
            p.arms[0] = {{70, 108}, {46, 104}, {32, 88}, 215, false, true};
            p.arms[1] = mirror(p.arms[0]);
            break;
        case FrogPose::FallOhno:
            p.rx = 50;
            p.ry = 39;
            p.eyes = Eyes::Wide;
            p.look = {0, -1};
            p.mouth = Mouth::Gasp;
            p.brows = true;
            p.legs[0] = {{72, 124}, {44, 122}, {28, 138}, 150};
            p.legs[1] = mirror(p.legs[0]);
            p.arms[0] = {{70, 104}, {48, 90}, {36, 70}, 240, false, true};
            p.arms[1] = mirror(p.arms[0]);
            break;
        case FrogPose::Dead:
            // Belly up, limbs stiff in the air: drawn upright and turned over.
            p.tilt = 172;
            p.rx = 52;
            p.ry = 35;
            p.eyes = Eyes::Crossed;
            p.mouth = Mouth::TongueOut;
            p.legs[0] = {{72, 118}, {58, 140}, {54, 162}, 115};
            p.legs[1] = mirror(p.legs[0]);
            p.arms[0] = {{76, 116}, {64, 134}, {62, 150}, 105, false, true};
            p.arms[1] = mirror(p.arms[0]);
            break;
    }
    return p;
}

/// Where things are on the body in a pose: what the layers and accessories hang from.
struct Frame {
    P centre{kCx, kCy};
    float rx = 50, ry = 38;
    P eyes[2];
    float bulb = 22;  // radius of the eye bulbs on top of the head
    P mouth;          // centre of the mouth line
    float mouthHalf = 24;
    P cheeks[2];
    P top() const { return {centre.x, centre.y - ry}; }
    /// The top of the head between the eye bulbs, where hats sit.
    P crown() const { return {centre.x, eyes[0].y - bulb}; }
};

Frame frameOf(const Pose& p) {
    Frame f;
    f.rx = p.rx;
    f.ry = p.ry;
    f.bulb = p.eyes == Eyes::Wide ? 25 : 23;
    f.eyes[0] = {kCx - 24, kCy - p.ry * 0.8f};
    f.eyes[1] = {kCx + 24, kCy - p.ry * 0.8f};
    f.mouth = {kCx + 1, kCy - 1};
    f.cheeks[0] = {kCx - p.rx + (p.cheeks ? 3 : 10), kCy + 2};
    f.cheeks[1] = {kCx + p.rx - (p.cheeks ? 3 : 10), kCy + 2};
    return f;
}

// ---- layers --------------------------------------------------------------------------------

void limb(Svg& svg, const Limb& l, float upper, float lower, float toe, float toeLength, const std::string& fill,
          const std::string& line) {
    std::string toes;
    for (float spread : {-34.0f, 0.0f, 34.0f})
        toes += M(l.end) + L(l.end + polar(l.toes + spread, toeLength));
    std::vector<P> tips;
    for (float spread : {-34.0f, 0.0f, 34.0f})
        tips.push_back(l.end + polar(l.toes + spread, toeLength));
    // Outline first, then the fill over it: the joints and toes merge into one silhouette.
    svg.stroke(M(l.root) + L(l.bend), line, upper + 2 * kLine);
    svg.stroke(M(l.bend) + L(l.end), line, lower + 2 * kLine);
    svg.stroke(toes, line, toe + 2 * kLine);
    for (P t : tips)
        svg.circle(t, toe * 0.75f + kLine, line);
    svg.stroke(M(l.root) + L(l.bend), fill, upper);
    svg.stroke(M(l.bend) + L(l.end), fill, lower);
    svg.stroke(toes, fill, toe);
    for (P t : tips)
        svg.circle(t, toe * 0.75f, fill);
}

/// The far legs first so the near ones overlap them.
void legs(Svg& svg, const Pose& p, const Ink& ink) {
    for (bool far : {true, false})
        for (const Limb& l : p.legs)
            if (l.far == far) limb(svg, l, kThigh, kShin, kToe, kToeLength, far ? ink.shade : ink.body, ink.line);
}

void arms(Svg& svg, const Pose& p, const Ink& ink, bool behind) {
    for (const Limb& l : p.arms)
        if (l.behind == behind)
            limb(svg, l, kUpperArm, kForearm, kFinger, kFingerLength, l.far ? ink.shade : ink.body, ink.line);
}

/// The head-and-body in one: a round body, the eye bulbs on top, puffed cheeks when asked.
void body(Svg& svg, const Pose& p, const Frame& f, const Ink& ink) {
    const P c = f.centre;
    // Outline pass: one silhouette for all the parts.
    svg.ellipse(c, f.rx + kLine, f.ry + kLine, ink.line);
    for (P e : f.eyes)
        svg.circle(e, f.bulb + kLine, ink.line);
    if (p.cheeks)
        for (P k : f.cheeks)
            svg.circle(k, 14 + kLine, ink.line);
    // Shade, then the lit part shifted up and left so the shade is a crescent low on the right.
    svg.ellipse(c, f.rx, f.ry, ink.shade);
    for (P e : f.eyes)
        svg.circle(e, f.bulb, ink.body);
    if (p.cheeks)
        for (P k : f.cheeks)
            svg.circle(k, 14, ink.body);
    svg.ellipse(c + P{-3, -6}, f.rx - 3, f.ry - 6, ink.body);
    svg.ellipse(c + P{-f.rx * 0.66f, -f.ry * 0.02f}, 4.5f, 9, ink.light, 25, 0.9f);
}

void belly(Svg& svg, const Frame& f, const Ink& ink) {
    const P c = f.centre + P{2, f.ry * 0.42f};
    const float rx = f.rx * 0.62f, ry = f.ry * 0.5f;
    svg.ellipse(c, rx, ry, ink.bellyShade);
    svg.ellipse(c + P{-2, -3}, rx - 2, ry - 3, ink.belly);
}

void eyes(Svg& svg, const Pose& p, const Frame& f, const Ink& ink) {
    const float white = p.eyes == Eyes::Wide ? f.bulb - 4 : f.bulb - 5;
    for (int i = 0; i < 2; ++i) {
        const P e = f.eyes[i];
        switch (p.eyes) {
            case Eyes::Happy:
                svg.stroke(M(e + P{-9, 4}) + Q(e + P{0, -9}, e + P{9, 4}), ink.line, kFace + 0.4f);
                continue;
            case Eyes::Crossed:
                svg.circle(e, white, ink.white);
                svg.stroke(M(e + P{-6, -6}) + L(e + P{6, 6}) + M(e + P{6, -6}) + L(e + P{-6, 6}), ink.pupil,
                           kFace + 0.4f);
                continue;
            default:
                break;
        }
        const float pupil = (p.eyes == Eyes::Wide ? 5 : 9) * p.pupilScale;
        svg.circle(e, white, ink.white);
        const P at = e + p.look;
        svg.circle(at, pupil, ink.pupil);
        svg.circle(at + P{-pupil * 0.35f, -pupil * 0.4f}, std::max(1.8f, pupil * 0.36f), ink.glint);
        if (p.eyes == Eyes::Calm) {
            // Relaxed lids: the bulb's colour over the top of the eye, its edge curving down.
            const float y = -white * 0.42f, r = white + 1;
            const float dx = std::sqrt(r * r - y * y);
            const std::string edge = M(e + P{-dx, y}) + Q(e + P{0, y + 7}, e + P{dx, y});
            svg.fill(edge + A(r, r, false, false, e + P{-dx, y}) + "Z", ink.body);
            svg.stroke(edge, ink.line, kFace - 0.4f);
        }
    }
    if (p.brows) {
        // Worried: the inner ends raised.
        for (int i = 0; i < 2; ++i) {
            const float s = i == 0 ? 1.0f : -1.0f;
            const P e = f.eyes[i];
            svg.stroke(M(e + P{-12 * s, -f.bulb - 1}) + Q(e + P{-2 * s, -f.bulb - 5}, e + P{9 * s, -f.bulb - 10}),
                       ink.line, kFace);
        }
    }
}

void mouth(Svg& svg, const Pose& p, const Frame& f, const Ink& ink) {
    const P m = f.mouth;
    const float w = f.mouthHalf;
    if (p.blush)
        for (P k : f.cheeks)
            svg.ellipse(k + P{k.x < kCx ? 6.0f : -6.0f, 4}, 7, 4, ink.cheek, 0, 0.75f);
    switch (p.mouth) {
        case Mouth::Smile:
            svg.stroke(M(m + P{-w, -3}) + Q(m + P{0, 13}, m + P{w, -3}), ink.line, kFace);
            break;
        case Mouth::Calm:
            svg.stroke(M(m + P{-15, 0}) + Q(m + P{0, 8}, m + P{15, 0}), ink.line, kFace);
            break;
        case Mouth::Eager:
        case Mouth::Grin: {
            const bool grin = p.mouth == Mouth::Grin;
            const float hw = grin ? w + 2 : w * 0.75f;
            const float deep = grin ? 30 : 22;
            const std::string d =
                M(m + P{-hw, -4}) + Q(m + P{0, 2}, m + P{hw, -4}) + Q(m + P{0, deep}, m + P{-hw, -4}) + "Z";
            svg.shape(d, ink.mouth, ink.line, kFace - 0.4f);
            const float bottom = (-4 + deep) / 2;  // the lower curve's depth at the middle
            svg.ellipse(m + P{1, bottom - 3.5f}, hw * 0.38f, 3.8f, ink.tongue);
            svg.stroke(d, ink.line, kFace - 0.4f);
            break;
        }
        case Mouth::Puffed:
            svg.stroke(M(m + P{-7, 2}) + Q(m + P{-3.5, 6}, m + P{0, 2}) + Q(m + P{3.5, 6}, m + P{7, 2}), ink.line,
                       kFace - 0.4f);
            for (P k : f.cheeks)
                svg.ellipse(k + P{k.x < kCx ? 2.0f : -2.0f, 3}, 7, 4.5f, ink.cheek, 0, 0.8f);
            break;
        case Mouth::Gasp: {
            svg.ellipse(m + P{0, 6}, 8.5f + kLine - 0.4f, 10.5f + kLine - 0.4f, ink.line);
            svg.ellipse(m + P{0, 6}, 8.5f, 10.5f, ink.mouth);
            svg.ellipse(m + P{0, 12}, 5, 3.2f, ink.tongue);
            break;
        }
        case Mouth::TongueOut: {
            // Only worn by the body lying on its back: the tongue lolls out towards the ground,
            // which is up the face, between the eyes.
            const std::string tongue = M(m + P{-6, 2}) + L(m + P{-6, -12}) + Q(m + P{-6, -22}, m + P{0, -22}) +
                                       Q(m + P{6, -22}, m + P{6, -12}) + L(m + P{6, 2}) + "Z";
            svg.shape(tongue, ink.tongue, ink.line, kFace - 0.6f);
            svg.stroke(M(m + P{0, -4}) + L(m + P{0, -14}), ink.mouth, 1.8f);
            svg.stroke(M(m + P{-w, -1}) + Q(m + P{-w / 2, 6}, m + P{0, 2}) + Q(m + P{w / 2, -2}, m + P{w, 2}), ink.line,
                       kFace);
            break;
        }
    }
}

// ---- accessories ---------------------------------------------------------------------------

enum class Slot {
    Behind,  // before the body (capes, tails, ears)
    Body,    // over the belly, under the arms (wrappers, boots, markings)
    Face,    // over the mouth and eyes (whiskers, gills)
    Head     // last (hats, crowns, glints)
};

using Draw = void (*)(Svg&, const Pose&, const Frame&, const Ink&);

struct Accessory {
    const char* name;
    Slot slot;
    bool hidesLegs;
    /// Null for accessories that only change how the frog's own layers are drawn.
    Draw draw;
    /// Items only: the part of the canvas (drawing units) the item's own picture shows.
    float box[4];
    float pupilScale = 1;
};

void drawCrown(Svg& svg, const Pose&, const Frame& f, const Ink&) {
    const P b = f.crown() + P{0, 13};  // between the bulbs, a little into the head
    svg.open("rotate(-8 " + pt(b) + ")");
    const std::string d = M(b + P{-17, 0}) + L(b + P{-20, -22}) + L(b + P{-9, -11}) + L(b + P{0, -27}) +
                          L(b + P{9, -11}) + L(b + P{20, -22}) + L(b + P{17, 0}) + Q(b + P{0, 4}, b + P{-17, 0}) + "Z";
    svg.shape(d, "$crownGoldShade", "$crownGoldLine");
    svg.fill(M(b + P{-15.5f, -2}) + L(b + P{-18, -18}) + L(b + P{-9, -8}) + L(b + P{0, -22}) + L(b + P{9, -8}) +
                 L(b + P{17, -18}) + L(b + P{13, -4}) + Q(b + P{0, -2}, b + P{-15.5f, -2}) + "Z",
             "$crownGold");
    svg.stroke(M(b + P{-16, -5}) + Q(b + P{0, -2}, b + P{16, -5}), "$crownGoldLine", 1.6f);
    svg.circle(b + P{0, -8.5f}, 3.6f, "$crownJewel");
    svg.circle(b + P{-1, -9.5f}, 1.2f, "$white");
    for (P tip : {P{-20, -22}, P{0, -27}, P{20, -22}}) {
        svg.circle(b + tip, 3.4f + 1.8f, "$crownGoldLine");
        svg.circle(b + tip, 3.4f, "$crownGoldLight");
    }
    svg.close();
}

void drawCape(Svg& svg, const Pose&, const Frame& f, const Ink&) {
    const P c = f.centre;
    // Hangs from behind the shoulders, shows on both sides of the body and flares out to a
    // wavy hem below the feet.
    const float hem = f.ry + 13, half = f.rx + 18;
    std::string d = M(c + P{-f.rx * 0.8f, -f.ry * 0.62f}) + Q(c + P{-f.rx - 16, -f.ry * 0.1f}, c + P{-half, hem});
    for (int i = 0; i < 4; ++i) {
        const float x0 = -half + i * half / 2, x1 = x0 + half / 2;
        d += Q(c + P{(x0 + x1) / 2, hem + (i % 2 ? -4.0f : 7.0f)}, c + P{x1, hem});
    }
    d += Q(c + P{f.rx + 16, -f.ry * 0.1f}, c + P{f.rx * 0.8f, -f.ry * 0.62f}) + "Z";
    svg.shape(d, "$capeRed", "$capeRedLine");
    for (float s : {-1.0f, 1.0f})
        svg.stroke(M(c + P{s * (f.rx + 4), f.ry * 0.1f}) +
                       Q(c + P{s * (f.rx + 12), f.ry * 0.6f}, c + P{s * (half - 4), hem - 4}),
                   "$capeRedShade", 3.6f);
}

void drawCapeClasps(Svg& svg, const Pose&, const Frame& f, const Ink&) {
    // Where the cape is fastened at the shoulders, joined by a chain over the chest.
    const P c = f.centre;
    const P a = c + P{-(f.rx - 5), -f.ry * 0.3f}, b = c + P{f.rx - 5, -f.ry * 0.3f};
    for (P k : {a, b}) {
        svg.circle(k, 5.5f + 1.8f, "$crownGoldLine");
        svg.circle(k, 5.5f, "$crownGold");
        svg.circle(k + P{-1.5f, -1.5f}, 1.8f, "$crownGoldLight");
    }
}

void drawBoot(Svg& svg, const Pose&, const Frame& f, const Ink&) {
    const P c = f.centre;
    const float top = c.y + 6;
    // The shaft the frog sits in, the foot pointing forward; worn, patched and scuffed.
    const std::string boot = M(P{c.x - 44, top}) + L(P{c.x - 40, c.y + 50}) +
                             Q(P{c.x - 40, c.y + 58}, P{c.x - 30, c.y + 58}) + L(P{c.x + 70, c.y + 58}) +
                             Q(P{c.x + 82, c.y + 58}, P{c.x + 80, c.y + 46}) +
                             Q(P{c.x + 76, c.y + 30}, P{c.x + 48, c.y + 26}) + L(P{c.x + 44, top}) + "Z";
    // Low enough to leave the mouth free; narrowed a little so that its toe stays on the
    // canvas when the frog leans into a jump.
    svg.open("translate(" + pt(c + P{0, 6}) + ") scale(0.92 1) translate(" + pt(P{-c.x, -c.y}) + ")");
    svg.shape(boot, "$bootShade", "$bootLine");
    svg.fill(M(P{c.x - 41, top + 2}) + L(P{c.x - 38, c.y + 46}) + L(P{c.x + 74, c.y + 46}) +
                 Q(P{c.x + 74, c.y + 32}, P{c.x + 46, c.y + 30}) + L(P{c.x + 41, top + 2}) + "Z",
             "$boot");
    // Sole and heel.
    svg.shape(M(P{c.x - 41, c.y + 50}) + L(P{c.x + 78, c.y + 50}) + Q(P{c.x + 80, c.y + 58}, P{c.x + 70, c.y + 58}) +
                  L(P{c.x - 30, c.y + 58}) + Q(P{c.x - 41, c.y + 58}, P{c.x - 41, c.y + 50}) + "Z",
              "$bootSole", "$bootLine", 2.6f);
    // A patch with stitches, a scuff, the laces.
    svg.shape(
        M(P{c.x - 28, c.y + 22}) + L(P{c.x - 8, c.y + 20}) + L(P{c.x - 7, c.y + 38}) + L(P{c.x - 27, c.y + 40}) + "Z",
        "$bootPatch", "$bootLine", 2.2f);
    svg.stroke(
        M(P{c.x - 24, c.y + 25}) + L(P{c.x - 11, c.y + 24}) + M(P{c.x - 23, c.y + 36}) + L(P{c.x - 11, c.y + 35}),
        "$bootLight", 1.4f);
    svg.stroke(M(P{c.x + 50, c.y + 36}) + Q(P{c.x + 60, c.y + 33}, P{c.x + 68, c.y + 38}), "$bootLight", 2.4f);
    for (int i = 0; i < 3; ++i) {
        const float y = top + 8 + i * 7;
        svg.stroke(M(P{c.x + 28, y}) + L(P{c.x + 40, y + 5}) + M(P{c.x + 40, y}) + L(P{c.x + 28, y + 5}), "$bootLace",
                   2.2f);
    }
    // The rim, folded over.
    svg.shape(M(P{c.x - 47, top - 5}) + Q(P{c.x, top - 1}, P{c.x + 47, top - 5}) + L(P{c.x + 45, top + 5}) +
                  Q(P{c.x, top + 9}, P{c.x - 45, top + 5}) + "Z",
              "$bootLight", "$bootLine", 3);
    svg.close();
}

void drawWrapper(Svg& svg, const Pose&, const Frame& f, const Ink&) {
    const P c = f.centre;
    const float y = f.ry * 0.3f;  // the torn edge, below the mouth
    const float rx = f.rx + kLine, ry = f.ry + kLine;
    const float x = rx * std::sqrt(1 - (y / ry) * (y / ry));
    // A ragged edge left to right with a bite out of it, then round the bottom of the body.
    std::string edge = M(c + P{-x, y});
    const int teeth = 9;
    for (int i = 1; i <= teeth; ++i) {
        const float t = static_cast<float>(i) / teeth;
        const float px = -x + 2 * x * t;
        if (i == 6) {
            // The bite: two tooth marks scooped out of the edge.
            const float from = px - 2 * x / teeth;
            edge += A(5.4f, 5.4f, false, false, c + P{from + 10, y}) + A(5.4f, 5.4f, false, false, c + P{from + 20, y});
            continue;
        }
        edge += L(c + P{px - x / teeth, y + (i % 2 ? 5.0f : -3.0f)}) + L(c + P{px, y});
    }
    const std::string paper = edge + A(rx, ry, false, true, c + P{-x, y}) + "Z";
    svg.shape(paper, "$wrapperFoil", "$wrapperFoilLine", 2.6f);
    const float y2 = y + 8;
    const float x2 = rx * std::sqrt(1 - (y2 / ry) * (y2 / ry));
    const std::string band =
        M(c + P{-x2, y2}) + Q(c + P{0, y2 + 4}, c + P{x2, y2}) + A(rx, ry, false, true, c + P{-x2, y2}) + "Z";
    svg.shape(band, "$wrapperRed", "$wrapperRedLine", 2.6f);
    svg.stroke(M(c + P{-x2 + 8, y2 + 9}) + Q(c + P{0, y2 + 14}, c + P{x2 - 8, y2 + 9}), "$wrapperRedLight", 2.4f);
}

void drawRibs(Svg& svg, const Pose&, const Frame& f, const Ink& ink) {
    const P c = f.centre + P{2, f.ry * 0.42f};
    svg.stroke(M(c + P{0, -12}) + L(c + P{0, 13}), ink.line, 3);
    for (int i = 0; i < 3; ++i) {
        const float y = -8 + i * 8.5f, w = 17 - i * 2.5f;
        svg.stroke(M(c + P{-3, y}) + Q(c + P{-w * 0.6f, y - 4}, c + P{-w, y + 3}) + M(c + P{3, y}) +
                       Q(c + P{w * 0.6f, y - 4}, c + P{w, y + 3}),
                   ink.line, 2.6f);
    }
}

void drawBrushed(Svg& svg, const Pose&, const Frame& f, const Ink& ink) {
    const P c = f.centre;
    // Grain across the body, alternately catching and losing the light.
    for (int i = 0; i < 6; ++i) {
        const float y = -f.ry * 0.5f + i * 7.0f;
        const float half = f.rx * std::sqrt(std::max(0.0f, 1 - (y / f.ry) * (y / f.ry))) - 8;
        svg.stroke(M(c + P{-half + (i % 2) * 10, y}) + L(c + P{half - (i % 2 ? 4.0f : 12.0f), y}),
                   i % 2 ? ink.shade : ink.light, 1.7f, 0.8f);
    }
    // Rivets along the sides.
    for (float s : {-1.0f, 1.0f})
        for (int i = 0; i < 2; ++i) {
            const P r = c + P{s * (f.rx - 7 - i * 2), -4.0f + i * 14};
            svg.circle(r, 3.4f, ink.line);
            svg.circle(r + P{-0.7f, -0.7f}, 2.1f, ink.light);
        }
}

void drawGlint(Svg& svg, const Pose&, const Frame& f, const Ink& ink) {
    svg.fill(sparkle(f.centre + P{-f.rx * 0.62f, -f.ry * 0.05f}, 9), ink.glint);
    svg.fill(sparkle(f.eyes[1] + P{f.bulb * 0.7f, -f.bulb * 0.75f}, 6), ink.glint);
}

void drawCatEars(Svg& svg, const Pose&, const Frame& f, const Ink& ink) {
    for (int i = 0; i < 2; ++i) {
        const float s = i == 0 ? -1.0f : 1.0f;
        const P e = f.eyes[i];
        const P a = e + P{s * 21, 4}, tip = e + P{s * 22, -f.bulb - 16}, b = e + P{-s * 2, -f.bulb + 2};
        svg.shape(M(a) + Q(e + P{s * 26, -f.bulb}, tip) + Q(e + P{s * 10, -f.bulb - 8}, b) + "Z", ink.body, ink.line);
        const P ia = e + P{s * 16, -2}, itip = e + P{s * 19, -f.bulb - 9}, ib = e + P{s * 5, -f.bulb + 6};
        svg.fill(M(ia) + Q(e + P{s * 20, -f.bulb}, itip) + Q(e + P{s * 10, -f.bulb - 4}, ib) + "Z", "$catEarPink");
    }
}

void drawCatTail(Svg& svg, const Pose&, const Frame& f, const Ink& ink) {
    const P c = f.centre;
    const std::string d = M(c + P{-f.rx * 0.5f, f.ry * 0.7f}) +
                          C(c + P{-f.rx - 30, f.ry + 8}, c + P{-f.rx - 30, -8}, c + P{-f.rx - 12, -16});
    svg.stroke(d, ink.line, 9 + 2 * kLine);
    svg.stroke(d, ink.body, 9);
    svg.circle(c + P{-f.rx - 12, -16}, 6.5f + kLine, ink.line);
    svg.circle(c + P{-f.rx - 12, -16}, 6.5f, "$catStripe");
}

void drawTabby(Svg& svg, const Pose&, const Frame& f, const Ink&) {
    const P t = f.top();
    for (float dx : {-9.0f, 0.0f, 9.0f})
        svg.stroke(M(t + P{dx, 2}) + L(t + P{dx * 1.2f, 12 - std::fabs(dx) * 0.4f}), "$catStripe", 3.6f);
    for (float s : {-1.0f, 1.0f})
        for (int i = 0; i < 2; ++i) {
            const P a = f.centre + P{s * (f.rx - 2), -6.0f + i * 9};
            svg.stroke(M(a) + L(a + P{-s * 9, 1.5f}), "$catStripe", 3.2f);
        }
}

void drawWhiskers(Svg& svg, const Pose&, const Frame& f, const Ink& ink) {
    const P m = f.mouth;
    svg.shape(
        M(m + P{-4, -6}) + L(m + P{4, -6}) + Q(m + P{3, -2}, m + P{0, -1.5f}) + Q(m + P{-3, -2}, m + P{-4, -6}) + "Z",
        "$catEarPink", ink.line, 1.6f);
    for (float s : {-1.0f, 1.0f})
        for (int i = 0; i < 3; ++i) {
            const P a = m + P{s * 26, -2.0f + i * 4};
            svg.stroke(M(a) + L(a + P{s * 17, -5.0f + i * 5}), ink.line, 1.6f);
        }
}

void drawDorsalFin(Svg& svg, const Pose&, const Frame& f, const Ink&) {
    // A fan of spines standing up between the eye bulbs.
    const P t = f.crown() + P{0, 16};
    const std::string d = M(t + P{-16, 0}) + Q(t + P{-24, -26}, t + P{-10, -36}) + Q(t + P{-4, -28}, t + P{2, -38}) +
                          Q(t + P{8, -28}, t + P{16, -34}) + Q(t + P{22, -14}, t + P{16, 0}) + "Z";
    svg.shape(d, "$finCoral", "$finCoralLine");
    for (float dx : {-9.0f, 1.0f, 11.0f})
        svg.stroke(M(t + P{dx * 0.5f, -6}) + L(t + P{dx, -28}), "$finCoralLine", 1.8f);
}

void drawTailFin(Svg& svg, const Pose&, const Frame& f, const Ink&) {
    const P r = f.centre + P{-f.rx + 6, f.ry * 0.35f};
    const std::string d =
        M(r) + Q(r + P{-12, -8}, r + P{-26, -22}) + Q(r + P{-20, 0}, r + P{-28, 20}) + Q(r + P{-12, 10}, r) + "Z";
    svg.shape(d, "$finCoral", "$finCoralLine");
    svg.stroke(M(r + P{-4, 0}) + L(r + P{-20, -12}) + M(r + P{-4, 1}) + L(r + P{-21, 12}), "$finCoralLine", 1.6f);
}

void drawGills(Svg& svg, const Pose&, const Frame& f, const Ink& ink) {
    for (float s : {-1.0f, 1.0f})
        for (int i = 0; i < 2; ++i) {
            const P a = f.centre + P{s * (f.rx - 10 - i * 6), -4};
            svg.stroke(M(a + P{0, -6}) + Q(a + P{s * 4, 0}, a + P{0, 7}), ink.line, 2);
        }
}

void drawScales(Svg& svg, const Pose&, const Frame& f, const Ink& ink) {
    const P c = f.centre;
    for (float s : {-1.0f, 1.0f})
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 2; ++i) {
                const P a = c + P{s * (f.rx * 0.62f + i * 9 - row * 4), f.ry * 0.12f + row * 9};
                svg.stroke(M(a + P{-4.5f, 0}) + Q(a + P{0, 6}, a + P{4.5f, 0}), ink.light, 2.2f);
            }
}

void drawWitchHat(Svg& svg, const Pose&, const Frame& f, const Ink&) {
    const P b = f.crown() + P{0, 1};  // the brim just clears the eyes
    svg.open("rotate(-10 " + pt(b) + ") translate(" + pt(b) + ") scale(0.9 0.8) translate(" + pt(P{-b.x, -b.y}) + ")");
    svg.shape(M(b + P{-34, 0}) + Q(b + P{0, -10}, b + P{34, 0}) + Q(b + P{0, 9}, b + P{-34, 0}) + "Z", "$hatPurple",
              "$hatPurpleLine");
    const std::string cone = M(b + P{-20, -3}) + Q(b + P{-10, -22}, b + P{-2, -36}) + Q(b + P{4, -44}, b + P{20, -42}) +
                             Q(b + P{8, -36}, b + P{6, -30}) + Q(b + P{12, -15}, b + P{20, -3}) +
                             Q(b + P{0, 1}, b + P{-20, -3}) + "Z";
    svg.shape(cone, "$hatPurple", "$hatPurpleLine");
    svg.fill(M(b + P{-15, -5}) + Q(b + P{-8, -20}, b + P{-2, -32}) + Q(b + P{-3, -18}, b + P{-7, -5}) + "Z",
             "$hatPurpleLight");
    svg.shape(
        M(b + P{-19, -4}) + Q(b + P{0, -1}, b + P{19, -4}) + L(b + P{16, -12}) + Q(b + P{0, -9}, b + P{-16, -12}) + "Z",
        "$hatBand", "$hatBandLine", 2.4f);
    svg.shape(M(b + P{-4, -5}) + L(b + P{4, -5}) + L(b + P{4, -12}) + L(b + P{-4, -12}) + "Z", "$crownGold",
              "$crownGoldLine", 1.8f);
    svg.close();
}

void drawPumpkinRibs(Svg& svg, const Pose&, const Frame& f, const Ink& ink) {
    const P c = f.centre;
    for (float s : {-1.0f, 1.0f})
        for (float k : {0.35f, 0.72f}) {
            const float x = s * f.rx * k;
            svg.stroke(M(c + P{x * 0.8f, -f.ry * 0.75f}) + Q(c + P{x * 1.18f, 0}, c + P{x * 0.8f, f.ry * 0.78f}),
                       ink.shade, 3.2f, 0.9f);
        }
}

void drawSantaHat(Svg& svg, const Pose&, const Frame& f, const Ink&) {
    const P b = f.crown() + P{0, 8};
    svg.open("rotate(-6 " + pt(b) + ") translate(" + pt(b) + ") scale(1.05) translate(" + pt(P{-b.x, -b.y}) + ")");
    const std::string hat =
        M(b + P{-22, -4}) + Q(b + P{-18, -32}, b + P{2, -36}) + Q(b + P{16, -38}, b + P{22, -4}) + "Z";
    svg.shape(hat, "$santaRed", "$santaRedLine");
    // The tip flops over to the back.
    const std::string flop = M(b + P{-4, -34}) + Q(b + P{-24, -42}, b + P{-36, -26}) + L(b + P{-30, -22}) +
                             Q(b + P{-20, -32}, b + P{4, -26}) + "Z";
    svg.shape(flop, "$santaRed", "$santaRedLine");
    svg.fill(M(b + P{-16, -8}) + Q(b + P{-12, -28}, b + P{0, -33}) + Q(b + P{-8, -24}, b + P{-10, -8}) + "Z",
             "$santaRedLight");
    svg.circle(b + P{-36, -24}, 7 + kLine, "$furLine");
    svg.circle(b + P{-36, -24}, 7, "$fur");
    svg.shape(M(b + P{-26, -2}) + Q(b + P{-28, -11}, b + P{-20, -11}) + Q(b + P{0, -15}, b + P{20, -11}) +
                  Q(b + P{28, -11}, b + P{26, -2}) + Q(b + P{0, 4}, b + P{-26, -2}) + "Z",
              "$fur", "$furLine");
    svg.close();
}

void drawBeard(Svg& svg, const Pose&, const Frame& f, const Ink&) {
    const P m = f.mouth;
    // Fluffy curls from cheek to cheek round the chin, the mouth left free above them.
    const P curls[] = {{-33, 4}, {-31, 17}, {-20, 27}, {-6, 32}, {8, 32}, {22, 27}, {32, 17}, {34, 4}};
    const float r = 9.5f;
    const std::string fill =
        M(m + P{-33, 0}) + Q(m + P{0, 14}, m + P{34, 0}) + L(m + P{30, 22}) + L(m + P{0, 30}) + L(m + P{-28, 22}) + "Z";
    for (P k : curls)
        svg.circle(m + k, r + kLine, "$furLine");
    svg.shape(fill, "$furLine", "$furLine", 2 * kLine);
    for (P k : curls)
        svg.circle(m + k, r, "$fur");
    svg.fill(fill, "$fur");
    svg.stroke(M(m + P{-16, 18}) + Q(m + P{-10, 22}, m + P{-4, 19}) + M(m + P{6, 21}) + Q(m + P{12, 24}, m + P{18, 19}),
               "$furLine", 1.6f, 0.8f);
}

const Accessory kAccessories[] = {
    {"cape", Slot::Behind, false, drawCape, {}},
    {"capeClasps", Slot::Body, false, drawCapeClasps, {}},
    {"catEars", Slot::Behind, false, drawCatEars, {}},
    {"catTail", Slot::Behind, false, drawCatTail, {}},
    {"dorsalFin", Slot::Behind, false, drawDorsalFin, {}},
    {"tailFin", Slot::Behind, false, drawTailFin, {}},
    {"wrapper", Slot::Body, false, drawWrapper, {}},
    {"boot", Slot::Body, true, drawBoot, {50, 100, 132, 70}},
    {"ribs", Slot::Body, false, drawRibs, {}},
    {"brushed", Slot::Body, false, drawBrushed, {}},
    {"tabby", Slot::Body, false, drawTabby, {}},
    {"scales", Slot::Body, false, drawScales, {}},
    {"pumpkinRibs", Slot::Body, false, drawPumpkinRibs, {}},
    {"beard", Slot::Body, false, drawBeard, {}},
    {"whiskers", Slot::Face, false, drawWhiskers, {}},
    {"gills", Slot::Face, false, drawGills, {}},
    {"glint", Slot::Head, false, drawGlint, {}},
    {"sockets", Slot::Face, false, nullptr, {}, 0.5f},
    {"crown", Slot::Head, false, drawCrown, {72, 20, 56, 50}},
    {"witchHat", Slot::Head, false, drawWitchHat, {}},
    {"santaHat", Slot::Head, false, drawSantaHat, {40, 2, 92, 62}},
};

const Accessory* findAccessory(std::string_view name) {
    for (const Accessory& a : kAccessories)
        if (name == a.name) return &a;
    return nullptr;
}

// ---- skins.json ----------------------------------------------------------------------------

// The file's records, read by the data loader so that its errors name the file and the place.
struct SkinRecord : Object {
    std::string name;
    std::string body, bodyShade, bodyLight, outline, belly, bellyShade, eyeWhite, pupil, glint, mouth, tongue, cheek;
    std::vector<std::string> accessories, items;
};

struct SkinsRecord : DataAsset {
    SkinRecord defaults;
    std::vector<SkinRecord> skins;
};

using ColourField = std::string SkinRecord::*;
struct ColourName {
    const char* name;
    ColourField record;
    std::string FrogSkin::*skin;
};
const ColourName kColours[] = {
    {"body", &SkinRecord::body, &FrogSkin::body},
    {"bodyShade", &SkinRecord::bodyShade, &FrogSkin::bodyShade},
    {"bodyLight", &SkinRecord::bodyLight, &FrogSkin::bodyLight},
    {"outline", &SkinRecord::outline, &FrogSkin::outline},
    {"belly", &SkinRecord::belly, &FrogSkin::belly},
    {"bellyShade", &SkinRecord::bellyShade, &FrogSkin::bellyShade},
    {"eyeWhite", &SkinRecord::eyeWhite, &FrogSkin::eyeWhite},
    {"pupil", &SkinRecord::pupil, &FrogSkin::pupil},
    {"glint", &SkinRecord::glint, &FrogSkin::glint},
    {"mouth", &SkinRecord::mouth, &FrogSkin::mouth},
    {"tongue", &SkinRecord::tongue, &FrogSkin::tongue},
    {"cheek", &SkinRecord::cheek, &FrogSkin::cheek},
};

void registerSkinTypes(TypeRegistry& types) {
    auto record = types.add<SkinRecord>("FrogSkin");
    record.field("name", &SkinRecord::name)
        .field("accessories", &SkinRecord::accessories)
        .field("items", &SkinRecord::items);
    for (const ColourName& c : kColours)
        record.field(c.name, c.record);
    types.add<SkinsRecord>("FrogSkins").field("defaults", &SkinsRecord::defaults).field("skins", &SkinsRecord::skins);
}

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw LoadError(std::string(kSkinsFile) + ": " + where + ": " + what);
}

bool isHex(const std::string& s) {
    if (s.size() != 7 || s[0] != '#') return false;
    return std::all_of(s.begin() + 1, s.end(),
                       [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; });
}

bool isPaletteName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; });
}

std::string skinPlace(size_t i, const char* field) {
    return "/skins/" + std::to_string(i) + "/" + field;
}

}  // namespace

std::string_view frogPoseName(FrogPose pose) {
    switch (pose) {
        case FrogPose::Idle:
            return "idle";
        case FrogPose::Jump:
            return "jump";
        case FrogPose::Fall:
            return "fall";
        case FrogPose::FallOhno:
            return "fallOhno";
        case FrogPose::Succesful:
            return "succesful";
        case FrogPose::DefaultIdle:
            return "defaultIdle";
        case FrogPose::IdleOhno:
            return "idleOhno";
        case FrogPose::Dead:
            return "dead";
    }
    return "idle";
}

namespace {

/// Reads and checks skins.json; `knownColour` says whether a palette name exists (the
/// palette is the picture library's business, so only registering can ask).
std::vector<FrogSkin> readSkins(const std::string& assetDir,
                                const std::function<bool(const std::string&)>& knownColour) {
    TypeRegistry types;
    registerSkinTypes(types);
    AssetLibrary assets(assetDir, types);
    std::string error;
    const auto* file = static_cast<const SkinsRecord*>(assets.resolve(typeid(SkinsRecord), "art/frog/skins", error));
    if (!file) throw LoadError(error);
    if (file->skins.empty()) fail("/skins", "no skins");

    std::vector<FrogSkin> skins;
    for (size_t i = 0; i < file->skins.size(); ++i) {
        const SkinRecord& r = file->skins[i];
        FrogSkin s;
        s.name = r.name;
        if (!isPaletteName(s.name)) fail(skinPlace(i, "name"), "expected a name of letters and digits");
        for (const FrogSkin& other : skins)
            if (other.name == s.name) fail(skinPlace(i, "name"), "a second skin called \"" + s.name + "\"");
        for (const ColourName& c : kColours) {
            const std::string& own = r.*c.record;
            const std::string& value = own.empty() ? file->defaults.*c.record : own;
            const std::string place = own.empty() ? "/defaults/" + std::string(c.name) : skinPlace(i, c.name);
            if (value.empty()) fail(skinPlace(i, c.name), "no colour (nor one in /defaults)");
            if (!isHex(value) && !isPaletteName(value))
                fail(place, "expected a palette colour name or \"#RRGGBB\", not \"" + value + "\"");
            if (!isHex(value) && knownColour && !knownColour(value))
                fail(place, "\"" + value + "\" is not a colour of art/palette.json");
            s.*c.skin = value;
        }
        s.accessories = r.accessories;
        for (size_t k = 0; k < s.accessories.size(); ++k)
            if (!findAccessory(s.accessories[k]))
                fail(skinPlace(i, "accessories") + "/" + std::to_string(k),
                     "unknown accessory \"" + s.accessories[k] + "\"");
        s.items = r.items;
        for (size_t k = 0; k < s.items.size(); ++k) {
            const auto& names = frogItemNames();
            if (std::find(names.begin(), names.end(), s.items[k]) == names.end())
                fail(skinPlace(i, "items") + "/" + std::to_string(k), "unknown item \"" + s.items[k] + "\"");
            if (std::find(s.accessories.begin(), s.accessories.end(), s.items[k]) == s.accessories.end())
                fail(skinPlace(i, "items") + "/" + std::to_string(k),
                     "\"" + s.items[k] + "\" is not one of the skin's accessories");
        }
        skins.push_back(std::move(s));
    }
    return skins;
}

}  // namespace

std::vector<FrogSkin> loadFrogSkins(const std::string& assetDir) {
    return readSkins(assetDir, {});
}

std::string frogSvg(const FrogSkin& skin, FrogPose pose) {
    Pose p = poseOf(pose);
    const Ink ink(skin);

    std::vector<const Accessory*> worn;
    bool legsHidden = false;
    for (const std::string& name : skin.accessories) {
        const Accessory* a = findAccessory(name);
        if (!a) continue;
        if (pose == FrogPose::Dead && std::find(skin.items.begin(), skin.items.end(), name) != skin.items.end())
            continue;
        worn.push_back(a);
        legsHidden = legsHidden || a->hidesLegs;
        p.pupilScale *= a->pupilScale;
    }
    const Frame f = frameOf(p);
    auto accessories = [&](Svg& svg, Slot slot) {
        for (const Accessory* a : worn)
            if (a->slot == slot && a->draw) a->draw(svg, p, f, ink);
    };

    Svg svg;
    if (p.tilt != 0) svg.open("rotate(" + num(p.tilt) + " " + num(kCx) + " " + num(kCy) + ")");
    accessories(svg, Slot::Behind);
    // The legs hang from behind the body (only thighs and feet show past it); the arms come
    // in front of the belly.
    if (!legsHidden) legs(svg, p, ink);
    arms(svg, p, ink, true);
    body(svg, p, f, ink);
    belly(svg, f, ink);
    accessories(svg, Slot::Body);
    arms(svg, p, ink, false);
    mouth(svg, p, f, ink);
    eyes(svg, p, f, ink);
    accessories(svg, Slot::Face);
    accessories(svg, Slot::Head);
    if (p.tilt != 0) svg.close();
    return document(0, 0, kUnits, kUnits, svg.text);
}

const std::vector<std::string>& frogItemNames() {
    static const std::vector<std::string> names = {"boot", "crown", "santaHat"};
    return names;
}

std::string frogItemSvg(std::string_view item) {
    const Accessory* a = findAccessory(item);
    const auto& names = frogItemNames();
    if (!a || std::find(names.begin(), names.end(), item) == names.end())
        throw std::invalid_argument("no frog item \"" + std::string(item) + "\"");
    const Pose p = poseOf(FrogPose::Idle);
    const Frame f = frameOf(p);
    FrogSkin plain;
    const Ink ink(plain);
    Svg svg;
    a->draw(svg, p, f, ink);
    return document(a->box[0], a->box[1], a->box[2], a->box[3], svg.text);
}

void registerFrogArt(PictureLibrary& pictures, const std::string& assetDir) {
    const std::vector<FrogSkin> skins =
        readSkins(assetDir, [&pictures](const std::string& name) { return pictures.paletteColor(name).has_value(); });
    const PictureOptions options{100, {0.5f, 0.5f}};
    for (const FrogSkin& skin : skins)
        for (FrogPose pose : kFrogPoses)
            pictures.fromSvgText("art/frog/" + skin.name + "/" + std::string(frogPoseName(pose)), frogSvg(skin, pose),
                                 options);
    for (const std::string& item : frogItemNames())
        pictures.fromSvgText("art/frog/items/" + item, frogItemSvg(item));
}

}  // namespace lh
