/*
 * Draws wrapped, coloured text through SDL_ttf in two stages. draw works out the pixel size and
 * wrap width, compares them and the rest of the look with a stored key, and calls renderText only
 * when something differs. renderText parses, wraps and measures the text, composites its glyphs
 * into a pixel buffer and hands that to a texture. Position, entity scale and opacity are applied
 * later, when the texture is drawn. All labels share one font cache, whose generation number is
 * part of the key, so a change of font files reaches a label the next time it draws text.
 */
#include "platform/ui/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "platform/core/Log.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/detail/SdlHandles.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RichText.h"

namespace lh {

// The names stand in the order of the enumerators, so an enumerator's value is the index of its
// name; keep both lists in step.
const std::vector<std::string>& EnumNames<TextAlignment>::names() {
    static const std::vector<std::string> n{"topLeft",     "topCenter",  "topRight",     "middleLeft", "middleCenter",
                                            "middleRight", "bottomLeft", "bottomCenter", "bottomRight"};
    return n;
}

namespace {

// Debian's fonts-dejavu-core puts them here; setLabelFonts points elsewhere.
constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;

// SDL_ttf is started on the first label drawn and stopped at exit, after the fonts are closed.
// A missing library or font is reported once and the text is simply not drawn: a label is
// never worth stopping the game for.
class FontLibrary {
public:
    static FontLibrary& instance() {
        static FontLibrary lib;
        return lib;
    }

    // Opens each weight and pixel size once. A failed open is cached as null too, so the file is
    // not tried again for that size until setFiles clears the map. The library keeps ownership:
    // the pointer is good only until then.
    TTF_Font* font(bool bold, int pixels) {
        if (!started()) return nullptr;
        auto key = std::make_pair(bold ? 1 : 0, pixels);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second.get();
        const std::string& file = files_[bold ? 1 : 0];
        FontPtr f(TTF_OpenFont(file.c_str(), pixels));
        // One report for each weight, however many sizes fail.
        if (!f && !reported_[bold ? 1 : 0]) {
            reported_[bold ? 1 : 0] = true;
            debugLog::line("Label: cannot open the font " + file + " (" + TTF_GetError() + "); text is not drawn");
        }
        return fonts_.emplace(key, std::move(f)).first->second.get();
    }

    void setFiles(std::string regular, std::string bold) {
        fonts_.clear();
        files_[0] = std::move(regular);
        files_[1] = std::move(bold);
        reported_[0] = reported_[1] = false;
        // Labels compare this number with the one they were rendered with, so raising it makes
        // them render again even if the file names are the same.
        ++generation_;
    }

    uint64_t generation() const { return generation_; }

    // The fonts must be closed before TTF_Quit. Left to the map's own destructor, which runs after
    // this body, they would be closed too late.
    ~FontLibrary() {
        fonts_.clear();
        if (started_) TTF_Quit();
    }

private:
    FontLibrary() : files_{kRegularFont, kBoldFont} {}

    // Tries to start the library once and remembers the result, so a failure is neither retried
    // nor logged on every draw.
    bool started() {
        if (!tried_) {
            tried_ = true;
            started_ = TTF_Init() == 0;
            if (!started_)
                debugLog::line(std::string("Label: SDL_ttf does not start (") + TTF_GetError() +
                               "); text is not drawn");
        }
        return started_;
    }

    bool tried_ = false;
    bool started_ = false;
    std::string files_[2];
    bool reported_[2] = {false, false};
    std::map<std::pair<int, int>, FontPtr> fonts_;
    uint64_t generation_ = 0;
};

// The share of the spare width that goes to the left of the text: 0, 0.5 or 1. Used for each line
// inside the texture and for the texture inside the element.
float horizontalFactor(TextAlignment a) {
    switch (a) {
        case TextAlignment::TopLeft:
        case TextAlignment::MiddleLeft:
        case TextAlignment::BottomLeft:
            return 0;
        case TextAlignment::TopRight:
        case TextAlignment::MiddleRight:
        case TextAlignment::BottomRight:
            return 1;
        default:
            return 0.5f;
    }
}

// The share of the spare height that goes below the text. Screen y runs up, so the top is 1.
float verticalFactor(TextAlignment a) {
    switch (a) {
        case TextAlignment::TopLeft:
        case TextAlignment::TopCenter:
        case TextAlignment::TopRight:
            return 1;
        case TextAlignment::BottomLeft:
        case TextAlignment::BottomCenter:
        case TextAlignment::BottomRight:
            return 0;
        default:
            return 0.5f;
    }
}

// The view is copied because SDL_ttf needs a terminated string. Text that cannot be measured
// counts as width 0.
int textWidth(TTF_Font* font, std::string_view text) {
    int w = 0, h = 0;
    std::string s(text);
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Lays a white glyph run's coverage into `dst` in the span's colour, "over" what is there
// (straight alpha both sides).
void composite(std::vector<uint8_t>& dst, int dstW, int dstH, const SDL_Surface& src, int atX, int atY, Color color) {
    const auto* base = static_cast<const uint8_t*>(src.pixels);
    for (int y = 0; y < src.h; ++y) {
        int dy = atY + y;
        if (dy < 0 || dy >= dstH) continue;
        // Rows are found by the surface's pitch, since SDL may pad them beyond the width times 4.
        const uint8_t* row = base + static_cast<size_t>(y) * src.pitch;
        for (int x = 0; x < src.w; ++x) {
            int dx = atX + x;
            if (dx < 0 || dx >= dstW) continue;
            float sa = row[x * 4 + 3] / 255.0f * color.a;
            // Besides saving work, this keeps `oa` above zero for the division in `mix`.
            if (sa <= 0) continue;
            uint8_t* d = &dst[(static_cast<size_t>(dy) * dstW + dx) * 4];
            float da = d[3] / 255.0f;
            // Half coverage over a half opaque pixel gives 0.5 + 0.5 * 0.5 = 0.75. The colours
            // then weigh 0.5 and 0.25 and are divided by 0.75, because the buffer holds straight,
            // not premultiplied, alpha.
            float oa = sa + da * (1 - sa);
            auto mix = [&](float sc, uint8_t dc) {
                float v = (sc * sa + dc / 255.0f * da * (1 - sa)) / oa;
                return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            d[0] = mix(color.r, d[0]);
            d[1] = mix(color.g, d[1]);
            d[2] = mix(color.b, d[2]);
            d[3] = static_cast<uint8_t>(std::lround(std::clamp(oa, 0.0f, 1.0f) * 255.0f));
        }
    }
}

}  // namespace

void setLabelFonts(std::string regularFile, std::string boldFile) {
    FontLibrary::instance().setFiles(std::move(regularFile), std::move(boldFile));
}

void useDefaultLabelFonts() {
    setLabelFonts(kRegularFont, kBoldFont);
}

// Everything the texture depends on: when none of it changed, the texture is reused.
struct Label::Rendered {
    std::string text;
    int pixelSize = 0;
    int wrapPixels = 0;
    bool bold = false;
    Color color;
    float lineSpacing = 1;
    // Horizontal alignment places the lines inside the texture, so it belongs to the key. Vertical
    // alignment only moves the finished texture and is left out.
    float horizontal = 0.5f;
    const RenderTarget* target = nullptr;
    uint64_t fontGeneration = 0;
    // Only whether there is an outline matters: its width and colour are applied when the
    // silhouette is drawn.
    bool outlined = false;
    bool operator==(const Rendered&) const = default;
};

Label::Label() = default;
Label::~Label() = default;

void Label::draw(const UiDrawContext& context) {
    if (text.empty()) return;
    const UiBox& box = context.box;
    // A font size of 48 at half a pixel per canvas unit is opened at 24 pixels. The lower limit of
    // 1 keeps tiny screens from asking for size 0.
    int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * context.canvas.scale())));
    // Wrap at the width the element has before entity scale: a pop-up scaling in must not
    // re-wrap (and re-render) its text every frame.
    float sx = std::fabs(box.scale.x);
    // A box 300 pixels wide at entity scale 0.5 wraps at 600. At scale 0 the result is 0, which
    // wrapRichText takes as no wrapping.
    int wrapPixels = sx > 0 ? static_cast<int>(std::lround(box.rect.w / sx)) : 0;

    Rendered key{text,
                 pixelSize,
                 wrapPixels,
                 bold,
                 color,
                 lineSpacing,
                 horizontalFactor(alignment),
                 &context.target,
                 FontLibrary::instance().generation(),
                 outline > 0};
    // The key is stored before rendering, so a failure is not repeated every frame, and the
    // texture is dropped so that the old text does not stay on screen.
    if (!key_ || !(*key_ == key)) {
        key_ = std::make_unique<Rendered>(key);
        if (!renderText(context, pixelSize, wrapPixels)) texture_.reset();
    }
    if (!texture_) return;

    // The texture is already at the screen's scale, so only the entity's scale is applied here.
    float tw = texture_->width() * sx;
    float th = texture_->height() * std::fabs(box.scale.y);
    const ScreenRect& r = box.rect;
    // Whole-pixel corners keep unscaled letters sharp. Text larger than the box makes the spare
    // space negative: centred text then sticks out equally on both sides.
    ScreenRect at{std::round(r.x + horizontalFactor(alignment) * (r.w - tw)),
                  std::round(r.y + verticalFactor(alignment) * (r.h - th)), tw, th};
    const float ring = outline * context.canvas.scale();
    if (ring > 0 && silhouette_) {
        // Eight copies of the white letters round the text, tinted: a ring wide enough to read
        // with no gaps at the letters' corners.
        DrawOptions around;
        around.tint = outlineColor;
        // Only opacity is taken from the tint; the shade of a pressed or disabled button does not
        // change the ring's colour.
        around.tint.a *= context.tint.a;
        // About 1 / sqrt(2), so that the diagonal copies lie as far out as the straight ones
        // before rounding.
        constexpr float kDiagonal = 0.7071f;
        const Vec2 offsets[] = {{1, 0},  {-1, 0}, {0, 1},  {0, -1}, {kDiagonal, kDiagonal}, {-kDiagonal, kDiagonal},
                                {kDiagonal, -kDiagonal}, {-kDiagonal, -kDiagonal}};
        for (Vec2 o : offsets)
            context.target.drawTexture(*silhouette_, {at.x + std::round(o.x * ring), at.y + std::round(o.y * ring), at.w, at.h},
                                       around);
    }
    DrawOptions options;
    options.tint = context.tint;  // the text's colours are in the texture
    context.target.drawTexture(*texture_, at, options);
}

// Returns false, with the textures untouched, when there is no font or nothing has a width. On
// success the textures match the arguments.
bool Label::renderText(const UiDrawContext& context, int pixelSize, int wrapPixels) {
    TTF_Font* font = FontLibrary::instance().font(bold, pixelSize);
    if (!font) return false;

    auto measure = [font](std::string_view s) { return static_cast<float>(textWidth(font, s)); };
    std::vector<Line> lines = wrapRichText(parseRichText(text, color), static_cast<float>(wrapPixels), measure);

    std::vector<int> widths;
    int texW = 0;
    for (const Line& line : lines) {
        int w = 0;
        for (const Span& s : line.spans)
            w += textWidth(font, s.text);
        widths.push_back(w);
        texW = std::max(texW, w);
    }
    if (texW <= 0) return false;
    int skip = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * lineSpacing)));
    int texH = TTF_FontHeight(font) + skip * static_cast<int>(lines.size() - 1);
    if (texH <= 0) return false;

    std::vector<uint8_t> pixels(static_cast<size_t>(texW) * texH * 4, 0);
    std::vector<uint8_t> white;
    if (outline > 0) white.assign(pixels.size(), 0);
    float h = horizontalFactor(alignment);
    for (size_t i = 0; i < lines.size(); ++i) {
        int x = static_cast<int>(std::lround(h * (texW - widths[i])));
        int y = skip * static_cast<int>(i);
        for (const Span& s : lines[i].spans) {
            // White glyphs carry only coverage; composite adds the span's colour. If a run fails,
            // its place stays blank and the next run still starts where it should.
            sdl::SurfacePtr run(TTF_RenderUTF8_Blended(font, s.text.c_str(), SDL_Color{255, 255, 255, 255}));
            if (run) {
                // composite reads alpha from the fourth byte, which this format guarantees on any
                // byte order.
                sdl::SurfacePtr rgba(SDL_ConvertSurfaceFormat(run.get(), SDL_PIXELFORMAT_RGBA32, 0));
                if (rgba) composite(pixels, texW, texH, *rgba, x, y, s.color);
                if (rgba && !white.empty()) composite(white, texW, texH, *rgba, x, y, Color::white());
            }
            // Advances by the same measure that sized the texture, so the runs of the widest line
            // end at its edge.
            x += textWidth(font, s.text);
        }
    }
    if (white.empty())
        silhouette_.reset();
    else if (silhouette_ && silhouette_->width() == texW && silhouette_->height() == texH &&
             lastTarget_ == &context.target)
        silhouette_->update(white.data());
    else
        silhouette_ = context.target.createTexture(texW, texH, white.data());

    if (texture_ && texture_->width() == texW && texture_->height() == texH && lastTarget_ == &context.target)
        texture_->update(pixels.data());
    else
        texture_ = context.target.createTexture(texW, texH, pixels.data());
    // Set after both textures are dealt with, as each compares the previous target to decide
    // between updating in place and creating anew.
    lastTarget_ = &context.target;
    ++renderCount_;
    return true;
}

}  // namespace lh
