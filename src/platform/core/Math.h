/*
 * Small value types for 2D and 3D vectors and a 4x4 matrix, with the scalar helpers around them.
 * The compound assignments change their left side; the other operators return a new value. Angles
 * are given in degrees and turned to radians just before the trigonometry. Matrices multiply
 * column vectors, so in a product the right-hand factor acts on a point first.
 */
#pragma once
#include <cmath>

namespace lh {

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrLength() const { return x * x + y * y; }
    // A vector no longer than 1e-5 gives zero instead of a division by almost nothing, so callers
    // cannot count on a unit result. (3, 4) has length 5 and becomes (0.6, 0.8).
    Vec2 normalized() const {
        float l = length();
        return l > 1e-5f ? Vec2{x / l, y / l} : Vec2{};
    }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Explicit, so a Vec2 gains a z only where the code asks for it.
    constexpr explicit Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-5f ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
};

inline float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
// `t` is not clamped: lerp(10, 20, 1.5) gives 25.
constexpr float lerp(float a, float b, float t) { return a + (b - a) * t; }

inline constexpr float kPi = 3.14159265358979323846f;
constexpr float degToRad(float d) { return d * kPi / 180.0f; }
constexpr float radToDeg(float r) { return r * 180.0f / kPi; }

/// Rotates v by `degrees` counter-clockwise.
inline Vec2 rotate(Vec2 v, float degrees) {
    // Most of the world is not turned: no trig for it. The sum is the one below with cos 1 and
    // sin ±0 (the sign of a turn of minus nothing kept), so the result is the same to the bit.
    if (degrees == 0) return {v.x - v.y * degrees, v.x * degrees + v.y};
    float r = degToRad(degrees);
    float c = std::cos(r), s = std::sin(r);
    // (1, 0) turned by 90 degrees comes out as about (0, 1), not exactly, because the radians are
    // rounded.
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

/// Row-major 4x4 matrix, enough for the camera's projection and its mirroring.
struct Mat4 {
    // Starts as the identity, so `scale` has only the diagonal to set.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Mat4 identity() { return {}; }
    static Mat4 scale(float sx, float sy, float sz) {
        Mat4 r;
        r.m[0][0] = sx;
        r.m[1][1] = sy;
        r.m[2][2] = sz;
        return r;
    }
    Mat4 operator*(const Mat4& o) const {
        // A separate result keeps both operands intact while they are read, so `a = a * b` works.
        Mat4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += m[i][k] * o.m[k][j];
                r.m[i][j] = s;
            }
        return r;
    }
    // The point gets a fourth coordinate of 1, so the last column of the matrix acts as a
    // translation.
    Vec3 transformPoint(Vec3 p) const {
        float v[4] = {p.x, p.y, p.z, 1};
        float out[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) out[i] += m[i][k] * v[k];
        // The perspective divide: (4, 6, 2) with a fourth coordinate of 2 becomes (2, 3, 1). Zero
        // has no finite quotient, so then the three sums come back undivided.
        if (out[3] != 0 && out[3] != 1) return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
        return {out[0], out[1], out[2]};
    }
    // Exact, with no tolerance: 0 equals -0, and a NaN cell makes a matrix differ even from
    // itself.
    bool operator==(const Mat4& o) const {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (m[i][j] != o.m[i][j]) return false;
        return true;
    }
};

}  // namespace lh
