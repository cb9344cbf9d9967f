#pragma once
// The little SVG writer the frog's art is composed with.
//
// Drawing units: the canvas is 200 x 200 units for 100 x 100 pixels, the body's centre at
// (100, 100), y down as in SVG. The frog faces right (the game mirrors it for leftward hops).
#include <string>

namespace lh::frogart {

inline constexpr float kUnits = 200;          // drawing units across the canvas
inline constexpr float kCx = 100, kCy = 100;  // the body's centre, the pivot of every pose
inline constexpr float kLine = 3.6f;          // the soft outline around every shape
inline constexpr float kFace = 3.4f;          // lines drawn on the face (mouth, closed eyes)

struct P {
    float x = 0, y = 0;
};
P operator+(P a, P b);
/// The point's mirror image across the body's vertical centre line.
P mirrored(P p);
/// The offset of `length` along `degrees` (0 = right, 90 = down).
P polar(float degrees, float length);

/// A number as the pictures spell it: one decimal, none for whole numbers, never "-0".
std::string num(float v);
std::string pt(P p);

// Path commands, spelled as in a path's `d`.
std::string M(P p);
std::string L(P p);
std::string Q(P c, P p);
std::string C(P c1, P c2, P p);
std::string A(float rx, float ry, bool large, bool sweep, P p);

class SvgWriter {
public:
    std::string text;

    void circle(P c, float r, const std::string& fill, float opacity = 1);
    void ellipse(P c, float rx, float ry, const std::string& fill, float rotation = 0, float opacity = 1);
    /// A filled shape with the soft outline of its own darker hue.
    void shape(const std::string& d, const std::string& fill, const std::string& line, float width = kLine);
    void fill(const std::string& d, const std::string& colour, float opacity = 1);
    /// An open line with round ends.
    void stroke(const std::string& d, const std::string& colour, float width, float opacity = 1);
    void open(const std::string& transform);
    void close();
};

/// The whole picture: `body` shown through the viewBox (x, y, w, h) at half a pixel per unit.
std::string document(float x, float y, float w, float h, const std::string& body);

/// A four-pointed sparkle.
std::string sparkle(P c, float s);

}  // namespace lh::frogart
