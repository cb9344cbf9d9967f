/*
 * Builds SVG markup by joining strings. Points are shifted, mirrored or made from an angle, turned
 * into path commands, and the joined commands become the `d` of a path element. SvgWriter appends
 * each element to `text`, so call order is paint order and later shapes cover earlier ones. The
 * finished text goes to `document` as its body. Colours, path data and transforms are inserted
 * verbatim, so they must already be valid attribute text.
 */
#include "frog/art/SvgWriter.h"

#include <cmath>
#include <cstdio>

namespace lh::frogart {

namespace {

constexpr float kDegrees = 3.14159265f / 180;

// Full opacity yields nothing, since SVG's default is already 1. The leading space lets the result
// follow a closing quote directly: 0.5 gives fill-opacity 0.50.
std::string alpha(float opacity) {
    if (opacity >= 1) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, " fill-opacity=\"%.2f\"", static_cast<double>(opacity));
    return buf;
}

}  // namespace

P operator+(P a, P b) {
    return {a.x + b.x, a.y + b.y};
}
// With kCx at 100, x = 130 becomes 70; y is untouched.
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
    // -0.04 prints as "-0.0" and is trimmed to "-0" above, so this test must come after the
    // trimming.
    if (s == "-0") s = "0";
    return s;
}
std::string pt(P p) {
    return num(p.x) + " " + num(p.y);
}
// Has no leading space, unlike the other commands, because it begins the path and they are
// appended to it.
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

void SvgWriter::circle(P c, float r, const std::string& fill, float opacity) {
    text += "<circle cx=\"" + num(c.x) + "\" cy=\"" + num(c.y) + "\" r=\"" + num(r) + "\" fill=\"" + fill + "\"" +
            alpha(opacity) + "/>";
}

void SvgWriter::ellipse(P c, float rx, float ry, const std::string& fill, float rotation, float opacity) {
    text += "<ellipse cx=\"" + num(c.x) + "\" cy=\"" + num(c.y) + "\" rx=\"" + num(rx) + "\" ry=\"" + num(ry) +
            "\" fill=\"" + fill + "\"" + alpha(opacity);
    // SVG rotates about the origin by default; passing the centre makes the ellipse turn in place.
    if (rotation != 0) text += " transform=\"rotate(" + num(rotation) + " " + pt(c) + ")\"";
    text += "/>";
}

void SvgWriter::shape(const std::string& d, const std::string& fill, const std::string& line, float width) {
    text += "<path d=\"" + d + "\" fill=\"" + fill + "\" stroke=\"" + line + "\" stroke-width=\"" + num(width) +
            "\" stroke-linejoin=\"round\"/>";
}

void SvgWriter::fill(const std::string& d, const std::string& colour, float opacity) {
    text += "<path d=\"" + d + "\" fill=\"" + colour + "\"" + alpha(opacity) + "/>";
}

void SvgWriter::stroke(const std::string& d, const std::string& colour, float width, float opacity) {
    text += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + num(width) +
            "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"" +
            (opacity < 1 ? " stroke-opacity=\"" + num(opacity) + "\"" : std::string()) + "/>";
}

// Each call needs a matching `close`, or the group's tag stays unbalanced; nothing here counts
// them.
void SvgWriter::open(const std::string& transform) {
    text += "<g transform=\"" + transform + "\">";
}

void SvgWriter::close() {
    text += "</g>";
}

std::string document(float x, float y, float w, float h, const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(w / 2) + "\" height=\"" + num(h / 2) +
           "\" viewBox=\"" + num(x) + " " + num(y) + " " + num(w) + " " + num(h) + "\">" + body + "</svg>";
}

// Every curve uses the centre as its control point, which pulls the sides inward between the tips.
// For c = (10, 10) and s = 4 the tips are (10, 6), (14, 10), (10, 14) and (6, 10).
std::string sparkle(P c, float s) {
    return M(c + P{0, -s}) + Q(c, c + P{s, 0}) + Q(c, c + P{0, s}) + Q(c, c + P{-s, 0}) + Q(c, c + P{0, -s}) + "Z";
}

}  // namespace lh::frogart
