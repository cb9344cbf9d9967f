#pragma once
#include <memory>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/ui/UiGraphic.h"

namespace lh {

class Canvas;
class Picture;
class Texture;

/// A stick that appears where the finger goes down inside its element's rectangle: a base at
/// the touch point and a knob that follows the finger up to `radius` away. Hidden while no
/// finger is on it.
class FloatingJoystick : public UiGraphic {
public:
    /// How far the finger must move from where it went down for a full deflection, canvas units.
    float radius = 150;
    float baseSize = 300;
    float knobSize = 140;
    /// Drawn as plain discs of their colour when there is no picture.
    const Picture* basePicture = nullptr;
    const Picture* knobPicture = nullptr;
    Color baseColor = Color::white().withAlpha(0.35f);
    Color knobColor = Color::white().withAlpha(0.8f);

    FloatingJoystick();
    ~FloatingJoystick() override;

    /// (finger - down point) / radius, at most length 1; zero when no finger is on it.
    Vec2 direction() const;
    bool isHeld() const { return held_; }
    /// Where the finger went down, screen pixels.
    Vec2 downPoint() const { return down_; }

    void onDisable() override;
    void draw(const UiDrawContext& context) override;
    bool isPointerTarget() const override { return true; }

private:
    friend class Canvas;
    void beginHold(Vec2 screen, float radiusPixels);
    void moveTo(Vec2 screen) { finger_ = screen; }
    void endHold();
    void drawDisc(const UiDrawContext& context, const Picture* picture, Color color, Vec2 centre, float diameter);

    bool held_ = false;
    Vec2 down_;
    Vec2 finger_;
    float radiusPixels_ = 1;
    std::unique_ptr<Texture> disc_;
    const RenderTarget* discTarget_ = nullptr;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("radius", &FloatingJoystick::radius)
            .field("baseSize", &FloatingJoystick::baseSize)
            .field("knobSize", &FloatingJoystick::knobSize)
            .field("basePicture", &FloatingJoystick::basePicture)
            .field("knobPicture", &FloatingJoystick::knobPicture)
            .field("baseColor", &FloatingJoystick::baseColor)
            .field("knobColor", &FloatingJoystick::knobColor);
    }
};

}  // namespace lh
