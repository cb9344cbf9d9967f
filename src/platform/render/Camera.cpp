#include "platform/render/Camera.h"

#include "platform/render/PlayArea.h"

#include <cmath>
#include <utility>

#include "platform/render/Renderer.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace lh {

namespace {

// Depth range of the view, in world units in front of the camera.
constexpr float kNear = 0.3f;
constexpr float kFar = 1000.0f;

Mat4 translation(Vec3 t) {
    Mat4 r;
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    return r;
}

Mat4 rotationZ(float degrees) {
    Mat4 r;
    float a = degToRad(degrees);
    float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

}  // namespace

Mat4 inverse(const Mat4& in) {
    // Gauss-Jordan with partial pivoting on [m | I].
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = in.m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (std::fabs(a[pivot][col]) < 1e-12) return Mat4::identity();
        if (pivot != col)
            for (int j = 0; j < 8; ++j) std::swap(a[pivot][j], a[col][j]);
        double d = a[col][col];
        for (int j = 0; j < 8; ++j) a[col][j] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            double f = a[r][col];
            if (f == 0) continue;
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
        }
    }
    Mat4 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.m[i][j] = static_cast<float>(a[i][j + 4]);
    return out;
}

void Camera::awake() {
    if (Renderer* r = services().renderer) screen_ = r->screenSize();
}

void Camera::setScreenSize(PixelSize size) {
    if (size.width > 0 && size.height > 0) screen_ = size;
}

Mat4 Camera::projection() const {
    if (custom_) return *custom_;
    //   x_ndc = x / (size * aspect),  y_ndc = y / size,  z in [near, far] -> [-1, 1]
    float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    float aspect = static_cast<float>(screen_.width) / static_cast<float>(screen_.height);
    // The view's width is the one a 9:16 screen shows: a taller screen sees further up and down,
    // never less across.
    constexpr float kPlayAspect = static_cast<float>(kPlayAspectW) / static_cast<float>(kPlayAspectH);
    if (aspect < kPlayAspect) size *= kPlayAspect / aspect;
    Mat4 p;
    p.m[0][0] = 1.0f / (size * aspect);
    p.m[1][1] = 1.0f / size;
    p.m[2][2] = 2.0f / (kFar - kNear);
    p.m[2][3] = -(kFar + kNear) / (kFar - kNear);
    return p;
}

Mat4 Camera::view() const {
    const Entity& e = entity();
    return rotationZ(-e.rotation()) * translation(-e.position());
}

Mat4 Camera::worldToNdc() const {
    if (viewScale == 1 || viewScale <= 1e-3f) return projection() * view();
    //   camera space c -> f + (c - f) / viewScale,   f the focus in camera space
    const Vec3 f = view().transformPoint(viewFocus);
    const float k = 1 / viewScale;
    return projection() * translation({f.x * (1 - k), f.y * (1 - k), 0}) * Mat4::scale(k, k, 1) * view();
}

Vec3 Camera::worldToScreen(Vec3 world) const {
    Vec3 ndc = worldToNdc().transformPoint(world);
    Vec3 cam = view().transformPoint(world);
    return {(ndc.x + 1) * 0.5f * static_cast<float>(screen_.width), (ndc.y + 1) * 0.5f * static_cast<float>(screen_.height),
            cam.z};
}

Vec3 Camera::screenToWorld(Vec2 screen, float z) const {
    Mat4 back = inverse(worldToNdc());
    float nx = screen.x / static_cast<float>(screen_.width) * 2 - 1;
    float ny = screen.y / static_cast<float>(screen_.height) * 2 - 1;
    // The ray through that pixel, from the near plane to the far one, met with the plane of depth z.
    Vec3 a = back.transformPoint({nx, ny, -1});
    Vec3 b = back.transformPoint({nx, ny, 1});
    float dz = b.z - a.z;
    float t = std::fabs(dz) > 1e-9f ? (z - a.z) / dz : 0.0f;
    Vec3 p = a + (b - a) * t;
    p.z = z;
    return p;
}

float Camera::pixelsPerUnit() const {
    // The length on screen of one world unit up, whatever the projection does to it.
    Mat4 p = projection();
    float x = p.m[0][1] * 0.5f * static_cast<float>(screen_.width);
    float y = p.m[1][1] * 0.5f * static_cast<float>(screen_.height);
    const float zoom = settledViewScale > 1e-3f ? 1 / settledViewScale : 1;
    return std::sqrt(x * x + y * y) * zoom;
}

}  // namespace lh
