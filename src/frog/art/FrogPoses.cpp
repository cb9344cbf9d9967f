/*
 * Turns a pose into limb points and expression settings, works out where the face sits on the
 * body, and draws the frog as stacked SVG shapes. Data runs one way: poseOf fills a Pose, frameOf
 * measures a Frame from it, and the layer functions read both, with an Ink for the colours, and
 * draw into the SvgWriter they are given. They share no other state, and a later shape covers an
 * earlier one, so the order of calls is the order of painting. A Frame is a snapshot: change a
 * pose's radii, eyes or cheeks before calling frameOf, or body and face no longer match. The tilt
 * is only recorded here; the layers draw the frog upright.
 */
#include "frog/art/FrogPoses.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lh {

// The names become the last part of the picture keys in registerFrogArt, as in
// "art/frog/<skin>/dead", so changing a spelling here changes the key.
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
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler that checks enum switches point out a new pose without a name.
    return "idle";
}

namespace frogart {

namespace {

// Hex colours pass through and palette names gain the "$": "#aabbcc" stays as it is, "moss"
// becomes "$moss". The empty test comes first because it guards colour[0], and an empty colour
// stays empty.
std::string token(const std::string& colour) {
    return colour.empty() || colour[0] == '#' ? colour : "$" + colour;
}

/// Limbs are given for the frog's right-hand side of the picture (its back, as it faces
/// right) and the other side is their mirror image unless a pose spells it out.
Limb mirror(const Limb& l) {
    // Toe angles reflect about the vertical as 180 - toes: 165 (left, slightly down) becomes 15
    // (right, slightly down). The far and behind flags are copied, so a mirrored limb lands in the
    // same layer and colour as its model.
    return {mirrored(l.root), mirrored(l.bend), mirrored(l.end), 180 - l.toes, l.far, l.behind};
}

// Stroke widths of the leg segments and toes, then the toe length, in drawing units.
constexpr float kThigh = 22, kShin = 11, kToe = 5.5f, kToeLength = 10;
constexpr float kUpperArm = 10, kForearm = 9, kFinger = 4.8f, kFingerLength = 6.5f;

const Limb kSitLeg{{70, 118}, {48, 122}, {58, 140}, 165};
const Limb kSitArm{{79, 114}, {75, 127}, {79, 139}, 105};

// The base that poseOf starts from: a pose that sets no legs or arms of its own keeps these.
Pose sitting() {
    Pose p;
    p.legs[0] = kSitLeg;
    p.legs[1] = mirror(kSitLeg);
    p.arms[0] = kSitArm;
    p.arms[1] = mirror(kSitArm);
    return p;
}

// Draws one limb as thick strokes, upper from root to bend and lower from bend to end, with three
// toes and a round pad at each tip.
void limb(SvgWriter& svg, const Limb& l, float upper, float lower, float toe, float toeLength, const std::string& fill,
          const std::string& line) {
    std::string toes;
    // Three separate strokes from the same end point, 34 degrees apart: with toes at 90 they point
    // to 56, 90 and 124.
    for (float spread : {-34.0f, 0.0f, 34.0f})
        toes += M(l.end) + L(l.end + polar(l.toes + spread, toeLength));
    std::vector<P> tips;
    for (float spread : {-34.0f, 0.0f, 34.0f})
        tips.push_back(l.end + polar(l.toes + spread, toeLength));
    // Outline first, then the fill over it: the joints and toes merge into one silhouette.
    svg.stroke(M(l.root) + L(l.bend), line, upper + 2 * kLine);
    // A stroke grows by half its extra width on each side, so 2 * kLine leaves a rim of kLine. The
    // pads below are given by radius and add kLine just once.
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

}  // namespace

// Copies the skin's colours into the form the layers pass on as they are, so an Ink does not
// depend on the skin after it is built.
Ink::Ink(const FrogSkin& s)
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

// Each case changes only what differs from the sitting frog. Where a limb is mirrored, side 0 has
// to be set first, since mirror copies it as it is at that moment.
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
            // Seen leaning, the two sides no longer match, so the second leg and arm are spelled
            // out and marked far, which draws them in shade.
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

Frame frameOf(const Pose& p) {
    Frame f;
    f.rx = p.rx;
    f.ry = p.ry;
    f.bulb = p.eyes == Eyes::Wide ? 25 : 23;
    // The bulbs follow the body's height: with ry 38 they sit 30.4 above the centre, with the
    // jump's 41 they rise to 32.8.
    f.eyes[0] = {kCx - 24, kCy - p.ry * 0.8f};
    f.eyes[1] = {kCx + 24, kCy - p.ry * 0.8f};
    f.mouth = {kCx + 1, kCy - 1};
    // Puffed cheeks move outwards to bulge past the body: with rx 51 the centre is 48 out, and the
    // radius of 14 used in body reaches 62. Otherwise the point stays 10 inside the edge, where
    // the blush goes.
    f.cheeks[0] = {kCx - p.rx + (p.cheeks ? 3 : 10), kCy + 2};
    f.cheeks[1] = {kCx + p.rx - (p.cheeks ? 3 : 10), kCy + 2};
    return f;
}

void legs(SvgWriter& svg, const Pose& p, const Ink& ink) {
    for (bool far : {true, false})
        for (const Limb& l : p.legs)
            if (l.far == far) limb(svg, l, kThigh, kShin, kToe, kToeLength, far ? ink.shade : ink.body, ink.line);
}

// Draws only the arms whose flag matches, so a full frog takes one call with each value of behind.
// In the jump each call draws one arm; in the sitting poses the call for behind draws none.
void arms(SvgWriter& svg, const Pose& p, const Ink& ink, bool behind) {
    for (const Limb& l : p.arms)
        if (l.behind == behind)
            limb(svg, l, kUpperArm, kForearm, kFinger, kFingerLength, l.far ? ink.shade : ink.body, ink.line);
}

void body(SvgWriter& svg, const Pose& p, const Frame& f, const Ink& ink) {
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
    // The bulbs and cheeks are filled only after every outline is down, so no line is left where
    // they meet the body.
    for (P e : f.eyes)
        svg.circle(e, f.bulb, ink.body);
    if (p.cheeks)
        for (P k : f.cheeks)
            svg.circle(k, 14, ink.body);
    // Shift and shrink are equal, so the top and left extents stay level with the shade's while 6
    // units of shade show on the right and 12 at the bottom.
    svg.ellipse(c + P{-3, -6}, f.rx - 3, f.ry - 6, ink.body);
    svg.ellipse(c + P{-f.rx * 0.66f, -f.ry * 0.02f}, 4.5f, 9, ink.light, 25, 0.9f);
}

void belly(SvgWriter& svg, const Frame& f, const Ink& ink) {
    // Sized from the body so that it stays inside: with ry 38 the centre is about 16 down and the
    // half-height 19, ending at 35 of 38.
    const P c = f.centre + P{2, f.ry * 0.42f};
    const float rx = f.rx * 0.62f, ry = f.ry * 0.5f;
    svg.ellipse(c, rx, ry, ink.bellyShade);
    svg.ellipse(c + P{-2, -3}, rx - 2, ry - 3, ink.belly);
}

void eyes(SvgWriter& svg, const Pose& p, const Frame& f, const Ink& ink) {
    // Wide eyes get more white (25 - 4 = 21 against 23 - 5 = 18) and, below, a smaller pupil (5
    // against 9), which makes the stare.
    const float white = p.eyes == Eyes::Wide ? f.bulb - 4 : f.bulb - 5;
    for (int i = 0; i < 2; ++i) {
        const P e = f.eyes[i];
        switch (p.eyes) {
            case Eyes::Happy:
                svg.stroke(M(e + P{-9, 4}) + Q(e + P{0, -9}, e + P{9, 4}), ink.line, kFace + 0.4f);
                // Goes on to the next eye; a break would only leave the switch and draw a pupil
                // over the closed eye.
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
        // The look is not clamped. The largest here, {5, -3}, puts the pupil's edge about 14.8
        // from the centre of a white of radius 18; a much longer one would push it over the rim.
        const P at = e + p.look;
        svg.circle(at, pupil, ink.pupil);
        // The floor of 1.8 keeps the glint visible in small pupils: a pupil of 9 gives 3.24, while
        // one of 2.5 would give only 0.9.
        svg.circle(at + P{-pupil * 0.35f, -pupil * 0.4f}, std::max(1.8f, pupil * 0.36f), ink.glint);
        if (p.eyes == Eyes::Calm) {
            // Relaxed lids: the bulb's colour over the top of the eye, its edge curving down.
            const float y = -white * 0.42f, r = white + 1;
            // Half the chord at height y of a circle one unit larger than the white, so no white
            // rim shows above the lid. With white 18, y is -7.56, r is 19 and dx about 17.4.
            const float dx = std::sqrt(r * r - y * y);
            const std::string edge = M(e + P{-dx, y}) + Q(e + P{0, y + 7}, e + P{dx, y});
            svg.fill(edge + A(r, r, false, false, e + P{-dx, y}) + "Z", ink.body);
            svg.stroke(edge, ink.line, kFace - 0.4f);
        }
    }
    if (p.brows) {
        // Worried: the inner ends raised.
        for (int i = 0; i < 2; ++i) {
            // Flips the brow for the second eye, so its inner end, 9 units higher than the outer
            // one, is always the one towards the nose.
            const float s = i == 0 ? 1.0f : -1.0f;
            const P e = f.eyes[i];
            svg.stroke(M(e + P{-12 * s, -f.bulb - 1}) + Q(e + P{-2 * s, -f.bulb - 5}, e + P{9 * s, -f.bulb - 10}),
                       ink.line, kFace);
        }
    }
}

void mouth(SvgWriter& svg, const Pose& p, const Frame& f, const Ink& ink) {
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
            // A quadratic curve passes halfway between its ends' level and its control point: (-4
            // + 30) / 2 = 13 for the grin, 9 for the eager mouth.
            const float bottom = (-4 + deep) / 2;  // the lower curve's depth at the middle
            svg.ellipse(m + P{1, bottom - 3.5f}, hw * 0.38f, 3.8f, ink.tongue);
            // The tongue reaches 0.3 past the lower curve, so the outline is drawn again over it.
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
            // Drawn after the tongue so that the lip line crosses its root.
            svg.stroke(M(m + P{-w, -1}) + Q(m + P{-w / 2, 6}, m + P{0, 2}) + Q(m + P{w / 2, -2}, m + P{w, 2}), ink.line,
                       kFace);
            break;
        }
    }
}

}  // namespace frogart

}  // namespace lh
