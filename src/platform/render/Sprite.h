#pragma once
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace lh {

class Picture;

enum class SpriteDrawMode { Simple, Tiled };

/// A picture drawn at its entity's world position, rotation and scale.
class Sprite : public Component {
public:
    const Picture* picture = nullptr;
    /// Tint; its alpha is multiplied by the entity's effective opacity.
    Color color = Color::white();
    bool flipX = false;
    bool visible = true;
    /// Drawing order: by sorting layer (the renderer's list), then `order`, then depth.
    std::string sortingLayer = "Default";
    const std::string* sortingLayerName() const override { return &sortingLayer; }
    int order = 0;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    /// World size of the drawn area before the entity's scale; 0 on an axis means the picture's
    /// own size. Tiled sprites repeat the picture over it.
    Vec2 size;
    /// Tiled sprites: how far the repeated picture is shifted, in whole pictures (1 = one
    /// picture's width). Scrolls and wraps around, so water and clouds can flow forever.
    Vec2 textureOffset;
    /// Tiled sprites: the tiles keep to a grid fixed in the world instead of starting at the
    /// sprite's left edge, so pieces laid end to end (the water of one chunk and the next) carry
    /// the picture on without a jump wherever they meet. `textureOffset` still shifts the grid.
    bool worldTiles = false;
    /// Tiled sprites: across `fadeSpan` (fractions of the width, left to right) the tint runs
    /// from `color` to `fadeColor`, and stays `fadeColor` beyond it; an empty span, the default,
    /// tints the whole sprite `color`. Two pictures of the same shape then meet without a line:
    /// one fades into the colours of the other.
    Color fadeColor = Color::white();
    Vec2 fadeSpan{1, 1};
    /// Tiled sprites: world units at either end over which the sprite fades in from nothing and
    /// out again, so that a layer which stops where its chunk stops leaves no hard edge.
    float edgeFade = 0;
    /// A backdrop (the sky, far hills, a wash of light): wherever the sprite's sides fall short
    /// of the edges of what it is drawn into, it is drawn wider to reach them, in whole pictures
    /// on either side when tiled (the picture keeps its place) and stretched across when simple.
    /// A window wider than the play area then sees it end to end, at any shape. Its fades across
    /// the width (`fadeSpan`, `edgeFade`) are measured over the wider sprite.
    bool fillsView = false;

    /// The size drawn, before the entity's scale (world units).
    Vec2 drawnSize() const;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("picture", &Sprite::picture)
            .field("color", &Sprite::color)
            .field("flipX", &Sprite::flipX)
            .field("visible", &Sprite::visible)
            .field("sortingLayer", &Sprite::sortingLayer)
            .field("order", &Sprite::order)
            .field("drawMode", &Sprite::drawMode)
            .field("size", &Sprite::size)
            .field("textureOffset", &Sprite::textureOffset)
            .field("worldTiles", &Sprite::worldTiles)
            .field("fadeColor", &Sprite::fadeColor)
            .field("fadeSpan", &Sprite::fadeSpan)
            .field("edgeFade", &Sprite::edgeFade)
            .field("fillsView", &Sprite::fillsView);
    }
};

}  // namespace lh
