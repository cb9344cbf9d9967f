/*
 * Draws the frog's wearable parts and body markings as SVG paths and finds them by name.
 * findAccessory is the way in: it hands out a row of kAccessories, whose function the caller runs
 * with a writer, a Frame and an Ink. The functions keep no state and take their anchor points from
 * the Frame, so a part moves with the body; the Pose is not read. Offsets have y growing
 * downwards, so a negative y is up. Later calls paint over earlier ones, which is why dark
 * outlines come first and highlights last.
 */
#include "frog/art/FrogAccessories.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lh::frogart {

namespace {

// All points are relative to b, which is also the centre of the rotation, so the crown tilts about
// its base without leaving the head. The gold fill is a smaller copy of the silhouette and leaves
// the darker shade showing as a rim.
void drawCrown(SvgWriter& svg, const Pose&, const Frame& f, const Ink&) {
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
    // These repeat the three high points of the outline above, so a changed point must be changed
    // here too. The larger dark disc leaves a ring 1.8 wide around the light one.
    for (P tip : {P{-20, -22}, P{0, -27}, P{20, -22}}) {
        svg.circle(b + tip, 3.4f + 1.8f, "$crownGoldLine");
        svg.circle(b + tip, 3.4f, "$crownGoldLight");
    }
    svg.close();
}

void drawCape(SvgWriter& svg, const Pose&, const Frame& f, const Ink&) {
    const P c = f.centre;
    // Hangs from behind the shoulders, shows on both sides of the body and flares out to a
    // wavy hem below the feet.
    const float hem = f.ry + 13, half = f.rx + 18;
    std::string d = M(c + P{-f.rx * 0.8f, -f.ry * 0.62f}) + Q(c + P{-f.rx - 16, -f.ry * 0.1f}, c + P{-half, hem});
    // Four scallops, each half / 2 wide, run from -half to half: with half = 68 they start at -68,
    // -34, 0 and 34 and the last ends at 68. Control points 7 below and 4 above the hem alternate
    // to make the wave. The path must end at the right corner, because the closing curve up to the
    // shoulder starts there.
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

// A table row of its own, apart from the cape: the cape is in the Behind slot, while the clasps
// have to lie on the body.
void drawCapeClasps(SvgWriter& svg, const Pose&, const Frame& f, const Ink&) {
    // Where the cape is fastened at the shoulders, joined by a chain over the chest.
    const P c = f.centre;
    const P a = c + P{-(f.rx - 5), -f.ry * 0.3f}, b = c + P{f.rx - 5, -f.ry * 0.3f};
    for (P k : {a, b}) {
        svg.circle(k, 5.5f + 1.8f, "$crownGoldLine");
        svg.circle(k, 5.5f, "$crownGold");
        svg.circle(k + P{-1.5f, -1.5f}, 1.8f, "$crownGoldLight");
    }
}

// The boot is drawn with fixed offsets from the centre and does not grow with rx or ry. The
// transforms apply from right to left: the centre goes to the origin, x shrinks to 0.92, and the
// result returns 6 lower. A toe point at c.x + 80, c.y + 46 thus lands at c.x + 73.6, c.y + 52.
// The rim comes last so that it covers the top edge of the shaft.
void drawBoot(SvgWriter& svg, const Pose&, const Frame& f, const Ink&) {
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
    // Three crossed laces, 7 apart, at 8, 15 and 22 below the top of the shaft.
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

// Foil and band both follow the body's ellipse, widened by kLine so that they cover its outline.
// The half width at height y comes from the ellipse equation: at y / ry = 0.3 it is about 0.95 of
// rx. The root is not clamped, so y and y2 must stay smaller than ry.
void drawWrapper(SvgWriter& svg, const Pose&, const Frame& f, const Ink&) {
    const P c = f.centre;
    const float y = f.ry * 0.3f;  // the torn edge, below the mouth
    const float rx = f.rx + kLine, ry = f.ry + kLine;
    const float x = rx * std::sqrt(1 - (y / ry) * (y / ry));
    // A ragged edge left to right with a bite out of it, then round the bottom of the body.
    std::string edge = M(c + P{-x, y});
    const int teeth = 9;
    // Each tooth is 2 * x / teeth wide; px is its right end and its point lies halfway. Odd teeth
    // point 5 down and even ones 3 up. At i = 9, px equals x, exactly where the arc round the
    // bottom has to begin.
    for (int i = 1; i <= teeth; ++i) {
        const float t = static_cast<float>(i) / teeth;
        const float px = -x + 2 * x * t;
        if (i == 6) {
            // The bite: two tooth marks scooped out of the edge.
            const float from = px - 2 * x / teeth;
            // The bite is 20 wide whatever the body's size, unlike the teeth. A radius of 5.4 is
            // just over half of each 10 wide step, so the arcs are almost half circles, and their
            // direction makes them sag down into the paper.
            edge += A(5.4f, 5.4f, false, false, c + P{from + 10, y}) + A(5.4f, 5.4f, false, false, c + P{from + 20, y});
            continue;
        }
        edge += L(c + P{px - x / teeth, y + (i % 2 ? 5.0f : -3.0f)}) + L(c + P{px, y});
    }
    // The arc runs clockwise from the right end to the left one, below the body. The short arc is
    // the right one only because the edge lies below the centre; with an edge above it the large
    // arc would be needed.
    const std::string paper = edge + A(rx, ry, false, true, c + P{-x, y}) + "Z";
    svg.shape(paper, "$wrapperFoil", "$wrapperFoilLine", 2.6f);
    const float y2 = y + 8;
    const float x2 = rx * std::sqrt(1 - (y2 / ry) * (y2 / ry));
    const std::string band =
        M(c + P{-x2, y2}) + Q(c + P{0, y2 + 4}, c + P{x2, y2}) + A(rx, ry, false, true, c + P{-x2, y2}) + "Z";
    svg.shape(band, "$wrapperRed", "$wrapperRedLine", 2.6f);
    svg.stroke(M(c + P{-x2 + 8, y2 + 9}) + Q(c + P{0, y2 + 14}, c + P{x2 - 8, y2 + 9}), "$wrapperRedLight", 2.4f);
}

// The ribs get shorter downwards: they reach 17, 14.5 and 12 to each side, at heights -8, 0.5 and
// 9 around the breastbone.
void drawRibs(SvgWriter& svg, const Pose&, const Frame& f, const Ink& ink) {
    const P c = f.centre + P{2, f.ry * 0.42f};
    svg.stroke(M(c + P{0, -12}) + L(c + P{0, 13}), ink.line, 3);
    for (int i = 0; i < 3; ++i) {
        const float y = -8 + i * 8.5f, w = 17 - i * 2.5f;
        svg.stroke(M(c + P{-3, y}) + Q(c + P{-w * 0.6f, y - 4}, c + P{-w, y + 3}) + M(c + P{3, y}) +
                       Q(c + P{w * 0.6f, y - 4}, c + P{w, y + 3}),
                   ink.line, 2.6f);
    }
}

void drawBrushed(SvgWriter& svg, const Pose&, const Frame& f, const Ink& ink) {
    const P c = f.centre;
    // Grain across the body, alternately catching and losing the light.
    for (int i = 0; i < 6; ++i) {
        // Each line is cut to the ellipse's width at its own height, less a margin of 8. The clamp
        // keeps the root real on a body so flat that a line would fall outside it. Odd lines start
        // 10 further right and end 8 further right than even ones of the same width, so the ends
        // do not line up.
        const float y = -f.ry * 0.5f + i * 7.0f;
        const float half = f.rx * std::sqrt(std::max(0.0f, 1 - (y / f.ry) * (y / f.ry))) - 8;
        svg.stroke(M(c + P{-half + (i % 2) * 10, y}) + L(c + P{half - (i % 2 ? 4.0f : 12.0f), y}),
                   i % 2 ? ink.shade : ink.light, 1.7f, 0.8f);
    }
    // Rivets along the sides.
    for (float s : {-1.0f, 1.0f})
        for (int i = 0; i < 2; ++i) {
            // The lower rivet sits 2 further in than the upper one, since the body narrows towards
            // the bottom.
            const P r = c + P{s * (f.rx - 7 - i * 2), -4.0f + i * 14};
            svg.circle(r, 3.4f, ink.line);
            svg.circle(r + P{-0.7f, -0.7f}, 2.1f, ink.light);
        }
}

void drawGlint(SvgWriter& svg, const Pose&, const Frame& f, const Ink& ink) {
    svg.fill(sparkle(f.centre + P{-f.rx * 0.62f, -f.ry * 0.05f}, 9), ink.glint);
    svg.fill(sparkle(f.eyes[1] + P{f.bulb * 0.7f, -f.bulb * 0.75f}, 6), ink.glint);
}

// s points outwards, so one set of offsets serves both ears. The outline closes with a straight
// line from b back to a across the eye bulb, so the ear belongs in the Behind slot, where the bulb
// can hide that edge.
void drawCatEars(SvgWriter& svg, const Pose&, const Frame& f, const Ink& ink) {
    for (int i = 0; i < 2; ++i) {
        const float s = i == 0 ? -1.0f : 1.0f;
        const P e = f.eyes[i];
        const P a = e + P{s * 21, 4}, tip = e + P{s * 22, -f.bulb - 16}, b = e + P{-s * 2, -f.bulb + 2};
        svg.shape(M(a) + Q(e + P{s * 26, -f.bulb}, tip) + Q(e + P{s * 10, -f.bulb - 8}, b) + "Z", ink.body, ink.line);
        const P ia = e + P{s * 16, -2}, itip = e + P{s * 19, -f.bulb - 9}, ib = e + P{s * 5, -f.bulb + 6};
        svg.fill(M(ia) + Q(e + P{s * 20, -f.bulb}, itip) + Q(e + P{s * 10, -f.bulb - 4}, ib) + "Z", "$catEarPink");
    }
}

void drawCatTail(SvgWriter& svg, const Pose&, const Frame& f, const Ink& ink) {
    const P c = f.centre;
    const std::string d = M(c + P{-f.rx * 0.5f, f.ry * 0.7f}) +
                          C(c + P{-f.rx - 30, f.ry + 8}, c + P{-f.rx - 30, -8}, c + P{-f.rx - 12, -16});
    // The same curve is stroked twice: the wide dark stroke shows kLine on each side of the
    // narrower body colour and so becomes the outline. The tip's circles are centred on the
    // curve's end point and must move with it.
    svg.stroke(d, ink.line, 9 + 2 * kLine);
    svg.stroke(d, ink.body, 9);
    svg.circle(c + P{-f.rx - 12, -16}, 6.5f + kLine, ink.line);
    svg.circle(c + P{-f.rx - 12, -16}, 6.5f, "$catStripe");
}

void drawTabby(SvgWriter& svg, const Pose&, const Frame& f, const Ink&) {
    const P t = f.top();
    // The middle stripe is the longest: it runs from 2 to 12 below the top, while the outer ones,
    // at dx = 9, stop at 12 - 3.6 = 8.4 and lean outwards to 10.8.
    for (float dx : {-9.0f, 0.0f, 9.0f})
        svg.stroke(M(t + P{dx, 2}) + L(t + P{dx * 1.2f, 12 - std::fabs(dx) * 0.4f}), "$catStripe", 3.6f);
    for (float s : {-1.0f, 1.0f})
        for (int i = 0; i < 2; ++i) {
            const P a = f.centre + P{s * (f.rx - 2), -6.0f + i * 9};
            svg.stroke(M(a) + L(a + P{-s * 9, 1.5f}), "$catStripe", 3.2f);
        }
}

void drawWhiskers(SvgWriter& svg, const Pose&, const Frame& f, const Ink& ink) {
    const P m = f.mouth;
    svg.shape(
        M(m + P{-4, -6}) + L(m + P{4, -6}) + Q(m + P{3, -2}, m + P{0, -1.5f}) + Q(m + P{-3, -2}, m + P{-4, -6}) + "Z",
        "$catEarPink", ink.line, 1.6f);
    for (float s : {-1.0f, 1.0f})
        for (int i = 0; i < 3; ++i) {
            // The whiskers fan out: they start at -2, 2 and 6 from the mouth's height and end at
            // -7, 2 and 11, so the middle one is level.
            const P a = m + P{s * 26, -2.0f + i * 4};
            svg.stroke(M(a) + L(a + P{s * 17, -5.0f + i * 5}), ink.line, 1.6f);
        }
}

void drawDorsalFin(SvgWriter& svg, const Pose&, const Frame& f, const Ink&) {
    // A fan of spines standing up between the eye bulbs.
    const P t = f.crown() + P{0, 16};
    const std::string d = M(t + P{-16, 0}) + Q(t + P{-24, -26}, t + P{-10, -36}) + Q(t + P{-4, -28}, t + P{2, -38}) +
                          Q(t + P{8, -28}, t + P{16, -34}) + Q(t + P{22, -14}, t + P{16, 0}) + "Z";
    svg.shape(d, "$finCoral", "$finCoralLine");
    // The spines start at half their spread and open to the full one, from -4.5 at the root to -9
    // at the top for the first. They stop at -28, short of the fin's points.
    for (float dx : {-9.0f, 1.0f, 11.0f})
        svg.stroke(M(t + P{dx * 0.5f, -6}) + L(t + P{dx, -28}), "$finCoralLine", 1.8f);
}

// The fin is on the left side only. Its root lies 6 inside the body's widest extent, so that in
// the Behind slot the body covers the join.
void drawTailFin(SvgWriter& svg, const Pose&, const Frame& f, const Ink&) {
    const P r = f.centre + P{-f.rx + 6, f.ry * 0.35f};
    const std::string d =
        M(r) + Q(r + P{-12, -8}, r + P{-26, -22}) + Q(r + P{-20, 0}, r + P{-28, 20}) + Q(r + P{-12, 10}, r) + "Z";
    svg.shape(d, "$finCoral", "$finCoralLine");
    svg.stroke(M(r + P{-4, 0}) + L(r + P{-20, -12}) + M(r + P{-4, 1}) + L(r + P{-21, 12}), "$finCoralLine", 1.6f);
}

void drawGills(SvgWriter& svg, const Pose&, const Frame& f, const Ink& ink) {
    for (float s : {-1.0f, 1.0f})
        for (int i = 0; i < 2; ++i) {
            const P a = f.centre + P{s * (f.rx - 10 - i * 6), -4};
            svg.stroke(M(a + P{0, -6}) + Q(a + P{s * 4, 0}, a + P{0, 7}), ink.line, 2);
        }
}

void drawScales(SvgWriter& svg, const Pose&, const Frame& f, const Ink& ink) {
    const P c = f.centre;
    for (float s : {-1.0f, 1.0f})
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 2; ++i) {
                // The second row is shifted 4 towards the middle, about half the spacing of 9, so
                // its scales sit between those above: the offsets are 0 and 9 in the first row, -4
                // and 5 in the second.
                const P a = c + P{s * (f.rx * 0.62f + i * 9 - row * 4), f.ry * 0.12f + row * 9};
                svg.stroke(M(a + P{-4.5f, 0}) + Q(a + P{0, 6}, a + P{4.5f, 0}), ink.light, 2.2f);
            }
}

// Reading the transforms from right to left, the hat is scaled about b first and tilted
// afterwards, so the uneven scale does not skew it. The brim's 68 units become 61.2 wide. Brim,
// cone, band and buckle are painted in that order, each hiding the lower edge or middle of the one
// before.
void drawWitchHat(SvgWriter& svg, const Pose&, const Frame& f, const Ink&) {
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

void drawPumpkinRibs(SvgWriter& svg, const Pose&, const Frame& f, const Ink& ink) {
    const P c = f.centre;
    for (float s : {-1.0f, 1.0f})
        for (float k : {0.35f, 0.72f}) {
            // The control point at 1.18 x pulls the middle of the rib out to about 0.99 x, while
            // its ends stay at 0.8 x. For k = 0.72 the ends lie at 0.58 of rx and at most 0.78 of
            // ry, which is still inside the ellipse, so the ribs need no clipping.
            const float x = s * f.rx * k;
            svg.stroke(M(c + P{x * 0.8f, -f.ry * 0.75f}) + Q(c + P{x * 1.18f, 0}, c + P{x * 0.8f, f.ry * 0.78f}),
                       ink.shade, 3.2f, 0.9f);
        }
}

void drawSantaHat(SvgWriter& svg, const Pose&, const Frame& f, const Ink&) {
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
    // The bobble covers the blunt end of the flopped tip, and the fur band after it covers the
    // hat's lower edge, so both have to follow the red shapes.
    svg.circle(b + P{-36, -24}, 7 + kLine, "$furLine");
    svg.circle(b + P{-36, -24}, 7, "$fur");
    svg.shape(M(b + P{-26, -2}) + Q(b + P{-28, -11}, b + P{-20, -11}) + Q(b + P{0, -15}, b + P{20, -11}) +
                  Q(b + P{28, -11}, b + P{26, -2}) + Q(b + P{0, 4}, b + P{-26, -2}) + "Z",
              "$fur", "$furLine");
    svg.close();
}

void drawBeard(SvgWriter& svg, const Pose&, const Frame& f, const Ink&) {
    const P m = f.mouth;
    // Fluffy curls from cheek to cheek round the chin, the mouth left free above them.
    const P curls[] = {{-33, 4}, {-31, 17}, {-20, 27}, {-6, 32}, {8, 32}, {22, 27}, {32, 17}, {34, 4}};
    const float r = 9.5f;
    const std::string fill =
        M(m + P{-33, 0}) + Q(m + P{0, 14}, m + P{34, 0}) + L(m + P{30, 22}) + L(m + P{0, 30}) + L(m + P{-28, 22}) + "Z";
    // All the dark discs and the dark middle are painted before any of the white. Finishing curl
    // by curl would leave outlines running through the beard; this way only the outer contour
    // remains. The middle's stroke of 2 * kLine sticks out by kLine, the same as the discs.
    for (P k : curls)
        svg.circle(m + k, r + kLine, "$furLine");
    svg.shape(fill, "$furLine", "$furLine", 2 * kLine);
    for (P k : curls)
        svg.circle(m + k, r, "$fur");
    svg.fill(fill, "$fur");
    svg.stroke(M(m + P{-16, 18}) + Q(m + P{-10, 22}, m + P{-4, 19}) + M(m + P{6, 21}) + Q(m + P{12, 24}, m + P{18, 19}),
               "$furLine", 1.6f, 0.8f);
}

// The names are the lookup keys and must be unique, as a second row with the same name would never
// be found. "sockets" has no draw function, so the pointer has to be tested before it is called.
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

}  // namespace

// Compares the whole name, case included, and returns null for an unknown one. The result points
// into the static table, so it stays valid and the caller must not free it.
const Accessory* findAccessory(std::string_view name) {
    for (const Accessory& a : kAccessories)
        if (name == a.name) return &a;
    return nullptr;
}

}  // namespace lh::frogart
