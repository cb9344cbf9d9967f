#pragma once
#include "platform/core/Color.h"
#include "platform/ui/UiGraphic.h"

namespace lh {

/// A filled rectangle that shows a fraction by its horizontal scale. With its UiRect's pivot
/// on the left edge it grows from the left.
class Bar : public UiGraphic {
public:
    Color color = Color::white();

    float fill() const { return fill_; }
    /// 0..1; sets the entity's local scale x, so a scale tween can animate it as well.
    void setFill(float fraction);

    void setColor(Color c) { color = c; }

    void awake() override;
    void draw(const UiDrawContext& context) override;

private:
    float fill_ = 1;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.property("fill", [](Bar& b, float fraction) { b.setFill(fraction); }).field("color", &Bar::color);
    }
};

}  // namespace lh
