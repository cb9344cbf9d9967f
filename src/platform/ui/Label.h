#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/ui/UiGraphic.h"

namespace lh {

class Texture;

enum class TextAlignment {
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

template <class E>
struct EnumNames;
template <>
struct EnumNames<TextAlignment> {
    static const std::vector<std::string>& names();  // "topLeft", "topCenter", ... "bottomRight"
};

/// Rich text (see parseRichText) wrapped to its element's width and aligned in its rectangle.
///
/// The text is rendered into a texture at the screen's scale, and only again when the text,
/// the font size, the colour, the wrap width or the screen's scale change: entity scale and
/// opacity only change how that texture is drawn.
class Label : public UiGraphic {
public:
    std::string text;
    /// Canvas units.
    float fontSize = 48;
    /// Colour of text outside mark-up.
    Color color = Color::white();
    bool bold = false;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    /// Multiplies the font's own distance between lines.
    float lineSpacing = 1;
    /// A ring of this colour round every letter, `outline` canvas units wide (0: none): words
    /// that must read on any background, light or dark.
    Color outlineColor = Color::rgba8(255, 255, 255);
    float outline = 0;

    Label();
    ~Label() override;

    void setText(std::string t) { text = std::move(t); }
    void setColor(Color c) { color = c; }

    /// How many times the text has been rendered into a texture.
    uint64_t renderCount() const { return renderCount_; }

    void draw(const UiDrawContext& context) override;

private:
    struct Rendered;
    bool renderText(const UiDrawContext& context, int pixelSize, int wrapPixels);

    std::unique_ptr<Texture> texture_;
    std::unique_ptr<Texture> silhouette_;  // the letters in white, for the outline
    std::unique_ptr<Rendered> key_;
    const RenderTarget* lastTarget_ = nullptr;
    uint64_t renderCount_ = 0;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("text", &Label::text)
            .field("fontSize", &Label::fontSize)
            .field("color", &Label::color)
            .field("bold", &Label::bold)
            .field("alignment", &Label::alignment)
            .field("lineSpacing", &Label::lineSpacing)
            .field("outlineColor", &Label::outlineColor)
            .field("outline", &Label::outline);
    }
};

/// The font files of labels, regular and bold (DejaVu Sans of the system by default). Closes
/// the fonts opened from the previous files; labels render again with the new ones.
void setLabelFonts(std::string regularFile, std::string boldFile);
/// Back to the system's DejaVu Sans.
void useDefaultLabelFonts();

}  // namespace lh
