/*
 * Turns a held pointer into a direction and draws the stick while the hold lasts. The hold
 * methods, open to the canvas as a friend, only record the down point, the finger and the radius
 * in screen pixels. Both the direction and the knob's place are worked out from these on demand,
 * so the picture and the value read by callers agree.
 */
#include "platform/ui/FloatingJoystick.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/render/Picture.h"
#include "platform/render/RenderTarget.h"
#include "platform/ui/Canvas.h"

namespace lh {

namespace {

// The disc drawn when the joystick has no pictures; scaled to any size, so a modest texture
// with a soft one-pixel rim is plenty.
constexpr int kDiscPixels = 128;

std::vector<uint8_t> discPixels() {
    std::vector<uint8_t> rgba(static_cast<size_t>(kDiscPixels) * kDiscPixels * 4);
    const float c = kDiscPixels / 2.0f;
    for (int y = 0; y < kDiscPixels; ++y)
        for (int x = 0; x < kDiscPixels; ++x) {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            // Full inside, fading over the last pixel of the radius: with c = 64, a pixel centre
            // 63.5 away gets 0.5, stored as alpha 128.
            float coverage = std::clamp(c - d, 0.0f, 1.0f);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kDiscPixels + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(coverage * 255.0f));
        }
    return rgba;
}

}  // namespace

FloatingJoystick::FloatingJoystick() = default;
FloatingJoystick::~FloatingJoystick() = default;

Vec2 FloatingJoystick::direction() const {
    if (!held_) return {};
    // The radius is never zero here, as beginHold replaces such values by 1. With a radius of 150,
    // a finger 75 to the right gives (0.5, 0), and one 300 to the right is cut from length 2 to
    // (1, 0).
    Vec2 d = (finger_ - down_) / radiusPixels_;
    float len = d.length();
    return len > 1 ? d / len : d;
}

void FloatingJoystick::beginHold(Vec2 screen, float radiusPixels) {
    held_ = true;
    down_ = finger_ = screen;
    radiusPixels_ = radiusPixels > 0 ? radiusPixels : 1;
}

void FloatingJoystick::endHold() {
    held_ = false;
    finger_ = down_;
}

// Ends the hold with the element, so enabling it again does not bring back an old deflection.
void FloatingJoystick::onDisable() {
    endHold();
}

void FloatingJoystick::draw(const UiDrawContext& context) {
    if (!held_) return;
    float k = context.canvas.scale();
    drawDisc(context, basePicture, baseColor, down_, baseSize * k);
    drawDisc(context, knobPicture, knobColor, down_ + direction() * radiusPixels_, knobSize * k);
}

void FloatingJoystick::drawDisc(const UiDrawContext& context, const Picture* picture, Color color, Vec2 centre,
                                float diameter) {
    ScreenRect r{centre.x - diameter / 2, centre.y - diameter / 2, diameter, diameter};
    DrawOptions options;
    options.tint = multiplyColors(color, context.tint);
    if (picture) {
        context.target.drawPicture(*picture, r, options);
        return;
    }
    // A texture belongs to the target that created it, so drawing to another target makes a new
    // one.
    if (!disc_ || discTarget_ != &context.target) {
        std::vector<uint8_t> pixels = discPixels();
        disc_ = context.target.createTexture(kDiscPixels, kDiscPixels, pixels.data());
        discTarget_ = &context.target;
    }
    context.target.drawTexture(*disc_, r, options);
}

}  // namespace lh
