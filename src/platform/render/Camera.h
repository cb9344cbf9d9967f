#pragma once
#include <optional>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/render/RenderTarget.h"
#include "platform/scene/Component.h"

namespace lh {

/// An orthographic camera looking along +z from its entity's position. The first active camera
/// of the scene is the one the world is drawn with.
///
/// World to screen is view then projection: the view moves the camera's position to the origin
/// (and undoes its rotation), the projection maps that camera space to normalised device
/// coordinates (-1..1 across the play area). Both directions go through the same matrix, so a
/// game that mirrors the projection (`setProjection(projection() * Mat4::scale(-1, 1, 1))`)
/// mirrors the picture about the camera's centre and the pointer mapping along with it.
class Camera : public Component {
public:
    /// Half the view's height in world units.
    float orthographicSize = 5;
    /// What the play area shows where nothing is drawn.
    Color backgroundColor = Color::rgba8(0xBF, 0xE6, 0xF5);
    /// A zoom on top of the projection, whatever it is (a mirrored one too): the view shows this
    /// share of what it would, 1 showing all of it. The world point `viewFocus` keeps its place
    /// on the screen while the view scales about it.
    float viewScale = 1;
    Vec3 viewFocus;
    /// The zoom the view is on its way to, which pictures are rasterised for: a zoom in
    /// progress draws the rasters of where it is going instead of making new ones every frame.
    float settledViewScale = 1;

    /// The projection now in force: the one set by setProjection, or else the one that follows
    /// from orthographicSize and the screen's proportions.
    Mat4 projection() const;
    /// Fixes the projection until resetProjection; the camera stops following orthographicSize
    /// and the screen's proportions meanwhile.
    void setProjection(const Mat4& m) { custom_ = m; }
    void resetProjection() { custom_.reset(); }
    bool hasCustomProjection() const { return custom_.has_value(); }

    /// World to camera space: the camera entity's position at the origin.
    Mat4 view() const;
    /// World to normalised device coordinates: projection() * the zoom * view().
    Mat4 worldToNdc() const;

    /// A world point in play-area pixels (origin bottom left, y up); z is the point's depth in
    /// front of the camera in world units.
    Vec3 worldToScreen(Vec3 world) const;
    /// The world point under a play-area pixel, on the plane of world depth `z`.
    Vec3 screenToWorld(Vec2 screen, float z = 0) const;

    /// The play area the camera maps to. The renderer sets it every frame; until then it is the
    /// renderer's size, or the canvas's 1080 x 1920.
    PixelSize screenSize() const { return screen_; }
    void setScreenSize(PixelSize size);
    /// Screen pixels per world unit vertically, at the settled zoom (what vector art is
    /// rasterised for).
    float pixelsPerUnit() const;

    void awake() override;

private:
    PixelSize screen_{1080, 1920};
    std::optional<Mat4> custom_;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("orthographicSize", &Camera::orthographicSize).field("backgroundColor", &Camera::backgroundColor);
    }
};

/// The inverse of an invertible matrix (the identity for a singular one).
Mat4 inverse(const Mat4& m);

}  // namespace lh
