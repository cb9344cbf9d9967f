/*
 * Turns picture names into loaded art, and loaded art into pixels. A lookup first tries the cache,
 * then the SVG file, then the PNG, and last applies the optional JSON sidecar. SVG text has its
 * `$name` colours replaced from a palette that is read on first need, and is then checked for size
 * and well-formed markup before it is kept. Pictures live on the heap in one map for as long as
 * the library does, so callers may hold plain pointers to them. Drawing is a separate step:
 * `sdl::rasterise` takes a finished picture and a scale and returns an RGBA surface, without
 * touching the library.
 */
#include "platform/render/PictureLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "platform/assets/AssetLibrary.h"
#include "platform/assets/detail/DataText.h"
#include "platform/core/JsonPointer.h"
#include "platform/core/TextPlace.h"
#include "platform/render/Picture.h"
#include "platform/render/detail/PictureRaster.h"

namespace lh {

namespace {

using json = nlohmann::json;

constexpr const char* kPaletteFile = "art/palette.json";

// One counter serves all libraries, which makes versions unique across pictures. It starts at 1
// because a picture not yet given a version holds 0. A failed load uses up a number too; gaps do
// no harm, as only difference matters.
std::atomic<uint64_t> gNextVersion{1};

// Each side of a picture, in its own pixels. The largest real picture is a couple of thousand
// pixels; anything past this is a slip of the keyboard that would only fail when drawn.
constexpr float kMaxPictureSide = 16384;

/// A file's text; nullopt when there is no such file. A folder where the file should be is
/// a LoadError naming it.
std::optional<std::string> readIfThere(const std::string& root, const std::string& file) {
    std::string text;
    // A missing file is an ordinary answer here, since `find` probes one extension after another
    // and the sidecar is optional. Other read failures throw, so a file that is there but
    // unreadable is not mistaken for an absent one.
    FileRead r = readWholeFile(root + "/" + file, text);
    if (r == FileRead::missing) return std::nullopt;
    if (r != FileRead::ok) throw LoadError(file + ": " + fileReadProblem(r));
    return text;
}

// A side of exactly 16384 passes. Callers run this before rounding the sizes to int, which also
// keeps an absurdly large float away from that conversion.
void checkSide(const std::string& file, float w, float h) {
    if (w > kMaxPictureSide || h > kMaxPictureSide) {
        std::ostringstream what;
        what << "cannot read the picture: it is " << w << " × " << h << " pixels, more than " << kMaxPictureSide
             << " on a side";
        throw LoadError(file + ": " + what.str());
    }
}

// ---- SVG text -----------------------------------------------------------------------------
// The rasteriser draws whatever it can make of broken markup, so a file cut short would show
// half a picture. This walk refuses anything that is not well-formed XML, without recursion.

struct XmlProblem {
    // Byte offset into the checked text; `checkWellFormed` turns it into a line and column.
    size_t at;
    std::string what;
};

// The cast matters: `std::isspace` is undefined for negative values, which the bytes of UTF-8 text
// can be where char is signed.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Walks the text once with `i`, pushing a start tag and popping it at its end tag, and returns the
// first problem met or nullopt. For `<a><b></a>` the stack holds a and b when `</a>` arrives, so
// the answer is "</a> closes <b>". The depth of nesting costs heap memory, not call stack.
std::optional<XmlProblem> xmlProblem(std::string_view x) {
    const size_t n = x.size();
    struct Open {
        std::string_view name;
        size_t at;
    };
    // The names are views into `x`, so nothing is copied, and each entry remembers where its tag
    // began for the error message.
    std::vector<Open> open;
    // True once the outermost element has ended. It tells a second root from the first, and at the
    // end of the text an empty file from a finished one.
    bool rootClosed = false;
    // Moves `j` past the name and returns it. The result is empty when `j` already stands on a
    // delimiter or at the end, which the start tag code treats as a problem.
    auto nameFrom = [&](size_t& j) {
        size_t start = j;
        while (j < n && !isSpace(x[j]) && x[j] != '/' && x[j] != '>' && x[j] != '=') ++j;
        return x.substr(start, j - start);
    };
    auto skipSpace = [&](size_t& j) {
        while (j < n && isSpace(x[j])) ++j;
    };
    size_t i = 0;
    while (i < n) {
        if (x[i] != '<') {
            // Between elements of an open root any text is fine; before and after the root only
            // white space may stand.
            if (open.empty() && !isSpace(x[i])) return XmlProblem{i, "text outside the root element"};
            ++i;
            continue;
        }
        // Moves `i` behind the closing mark, or reports the construct at its own start, where the
        // reader has to look for it.
        auto skipPast = [&](std::string_view end, const char* what) -> std::optional<XmlProblem> {
            size_t e = x.find(end, i);
            if (e == std::string_view::npos) return XmlProblem{i, std::string(what) + " is never closed"};
            i = e + end.size();
            return std::nullopt;
        };
        std::string_view rest = x.substr(i);
        // The order of these tests matters: a comment and a CDATA section also begin with `<!`, so
        // the general declaration branch must come after them.
        if (rest.starts_with("<!--")) {
            if (auto p = skipPast("-->", "a comment")) return p;
        } else if (rest.starts_with("<![CDATA[")) {
            if (auto p = skipPast("]]>", "a CDATA section")) return p;
        } else if (rest.starts_with("<?")) {
            if (auto p = skipPast("?>", "a processing instruction")) return p;
        } else if (rest.starts_with("<!")) {
            size_t j = i + 2;
            // A DOCTYPE may carry declarations of its own in square brackets. In `<!DOCTYPE svg
            // [<!ENTITY a "b">]>` the first `>` is met with the count at 1 and is passed over; the
            // last one, at 0, ends the declaration.
            int brackets = 0;
            while (j < n && (x[j] != '>' || brackets > 0)) {
                brackets += x[j] == '[' ? 1 : (x[j] == ']' ? -1 : 0);
                ++j;
            }
            if (j >= n) return XmlProblem{i, "a declaration is never closed"};
            i = j + 1;
        } else if (rest.starts_with("</")) {
            size_t j = i + 2;
            std::string_view name = nameFrom(j);
            skipSpace(j);
            if (j >= n || x[j] != '>') return XmlProblem{i, "the end tag </" + std::string(name) + "> is never closed"};
            if (open.empty()) return XmlProblem{i, "</" + std::string(name) + "> closes no element"};
            // Elements must close in reverse order of opening, so only the innermost open one may
            // match.
            if (open.back().name != name)
                return XmlProblem{i, "</" + std::string(name) + "> closes <" + std::string(open.back().name) + ">"};
            open.pop_back();
            rootClosed = open.empty();
            i = j + 1;
        } else {
            size_t j = i + 1;
            std::string_view name = nameFrom(j);
            if (name.empty()) return XmlProblem{i, "a '<' that starts no element"};
            if (open.empty() && rootClosed) return XmlProblem{i, "a second root element <" + std::string(name) + ">"};
            // Reads attributes until the tag ends. `i` stays on the `<` meanwhile, so an unclosed
            // tag is reported where it starts and not at the end of the file.
            for (;;) {
                skipSpace(j);
                if (j >= n) return XmlProblem{i, "the tag <" + std::string(name) + "> is never closed"};
                if (x[j] == '>') {
                    open.push_back({name, i});
                    ++j;
                    break;
                }
                if (x.substr(j).starts_with("/>")) {
                    // A self-closing element is not pushed. With nothing open it is itself the
                    // root, as in `<svg/>`, and ends it at once; inside another element the flag
                    // stays as it was.
                    rootClosed = rootClosed || open.empty();
                    j += 2;
                    break;
                }
                size_t attrAt = j;
                // The name is empty when `j` stands on a `=`, or on a `/` that no `>` follows.
                if (nameFrom(j).empty())
                    return XmlProblem{attrAt, "a stray character in the tag <" + std::string(name) + ">"};
                skipSpace(j);
                if (j >= n) return XmlProblem{i, "the tag <" + std::string(name) + "> is never closed"};
                if (x[j] != '=') return XmlProblem{attrAt, "an attribute without a value"};
                ++j;
                skipSpace(j);
                if (j >= n) return XmlProblem{i, "the tag <" + std::string(name) + "> is never closed"};
                if (x[j] != '"' && x[j] != '\'') return XmlProblem{attrAt, "an attribute value without quotes"};
                // Looks for the same quote that opened the value, so a `>` or the other kind of
                // quote inside it does not end the tag.
                size_t end = x.find(x[j], j + 1);
                if (end == std::string_view::npos) return XmlProblem{attrAt, "an attribute value is never closed"};
                j = end + 1;
            }
            i = j;
        }
    }
    // With several elements left open this names the innermost, the one opened last.
    if (!open.empty()) return XmlProblem{open.back().at, "<" + std::string(open.back().name) + "> is never closed"};
    if (!rootClosed) return XmlProblem{n, "no root element"};
    return std::nullopt;
}

void checkWellFormed(const std::string& file, std::string_view svg) {
    if (auto p = xmlProblem(svg)) throw LoadError(file, lineAndColumn(svg, p->at), "not well-formed XML: " + p->what);
}

// ---- SVG size -----------------------------------------------------------------------------
// Sizes come from the root element's attributes so that loading a picture never needs a
// rasteriser. Units convert at 96 pixels per inch, as the rasteriser does.

std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
    // Finds `name` as a whole attribute name: white space must come before it and a `=` after it.
    // Searching for `width` therefore passes over `stroke-width="2"`, where a hyphen comes before
    // the match. The value is returned as written, without its quotes.
    size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string_view::npos) {
        bool startsWord = pos > 0 && std::isspace(static_cast<unsigned char>(tag[pos - 1]));
        size_t p = pos + name.size();
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (startsWord && p < tag.size() && tag[p] == '=') {
            ++p;
            while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
            if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
                char q = tag[p];
                size_t end = tag.find(q, p + 1);
                if (end == std::string_view::npos) return std::nullopt;
                return std::string(tag.substr(p + 1, end - p - 1));
            }
        }
        // `p` is already behind this match, so the search moves on and the loop ends.
        pos = p;
    }
    return std::nullopt;
}

/// A length in pixels; nullopt for relative units (%, em) that only the viewBox can settle.
std::optional<float> svgLength(const std::string& text) {
    const char* s = text.c_str();
    char* end = nullptr;
    float v = std::strtof(s, &end);
    // No digits were read, as with `auto`; the length then counts as not given.
    if (end == s) return std::nullopt;
    std::string unit(end);
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
    // Whatever follows the number is the unit, and a bare number means pixels. `72pt` gives 72 *
    // 96 / 72 = 96, the same as `1in`.
    if (unit.empty() || unit == "px") return v;
    if (unit == "pt") return v * 96.0f / 72.0f;
    if (unit == "pc") return v * 16.0f;
    if (unit == "mm") return v * 96.0f / 25.4f;
    if (unit == "cm") return v * 96.0f / 2.54f;
    if (unit == "in") return v * 96.0f;
    return std::nullopt;
}

// Fills `w` and `h` in pixels and returns whether both are positive. Two usable lengths win over
// the view box; otherwise the view box supplies what is missing. With `width="200"` and
// `viewBox="0 0 100 50"` the height becomes 200 * 50 / 100 = 100.
bool svgSize(std::string_view svg, float& w, float& h) {
    size_t open = svg.find("<svg");
    if (open == std::string_view::npos) return false;
    size_t close = svg.find('>', open);
    if (close == std::string_view::npos) return false;
    std::string_view tag = svg.substr(open, close - open);
    std::optional<float> aw, ah;
    // A relative width such as `100%` leaves `aw` empty, exactly as if the attribute were absent.
    if (auto a = attribute(tag, "width")) aw = svgLength(*a);
    if (auto a = attribute(tag, "height")) ah = svgLength(*a);
    float vbW = 0, vbH = 0;
    if (auto vb = attribute(tag, "viewBox")) {
        std::string t = *vb;
        // The four numbers may be separated by commas or spaces; with commas turned into spaces
        // the stream reads both forms.
        for (char& c : t)
            if (c == ',') c = ' ';
        std::istringstream in(t);
        float x = 0, y = 0;
        in >> x >> y >> vbW >> vbH;
        // Fewer than four readable numbers count as no view box at all.
        if (!in) vbW = vbH = 0;
    }
    if (aw && ah) {
        w = *aw;
        h = *ah;
    } else if (vbW > 0 && vbH > 0) {
        // One given length keeps the view box's proportions.
        w = aw ? *aw : (ah ? *ah * vbW / vbH : vbW);
        h = ah ? *ah : (aw ? *aw * vbH / vbW : vbH);
    } else {
        return false;
    }
    return w > 0 && h > 0;
}

}  // namespace

// ---- rasterising --------------------------------------------------------------------------

namespace sdl {

namespace {

/// The SVG text with its root sized to exactly `width` x `height` pixels and the view box
/// stretched over them. Left to keep the proportions itself the rasteriser rounds the height up
/// to whole pixels, and the row it adds is only partly covered: a tiled picture then shows a
/// faint line of whatever lies behind at every seam between its rows of tiles. The stretch is
/// under half a pixel over the whole picture.
std::string sizedToPixels(const std::string& svg, const Vec2& ownSize, int width, int height) {
    // Copies the root's attributes one by one and writes a new root tag around them. Wherever the
    // tag cannot be followed, the text goes back unchanged. `i` ends on the `>` or `/` that closes
    // the tag, so the rest of the document is appended from there as it was.
    const size_t open = svg.find("<svg");
    if (open == std::string::npos) return svg;
    // The root tag's attributes, quotes respected, without its own width, height and
    // preserveAspectRatio.
    std::string attrs;
    bool hasViewBox = false;
    size_t i = open + 4;
    const size_t n = svg.size();
    for (;;) {
        while (i < n && std::isspace(static_cast<unsigned char>(svg[i])))
            ++i;
        if (i >= n) return svg;
        if (svg[i] == '>' || svg[i] == '/') break;
        const size_t nameStart = i;
        while (i < n && svg[i] != '=' && svg[i] != '>' && !std::isspace(static_cast<unsigned char>(svg[i])))
            ++i;
        const std::string name = svg.substr(nameStart, i - nameStart);
        while (i < n && std::isspace(static_cast<unsigned char>(svg[i])))
            ++i;
        if (i >= n || svg[i] != '=') return svg;
        ++i;
        while (i < n && std::isspace(static_cast<unsigned char>(svg[i])))
            ++i;
        if (i >= n || (svg[i] != '"' && svg[i] != '\'')) return svg;
        const size_t close = svg.find(svg[i], i + 1);
        if (close == std::string::npos) return svg;
        const std::string whole = svg.substr(nameStart, close + 1 - nameStart);
        i = close + 1;
        // These three are written afresh below; keeping the old ones would give the tag the same
        // attribute twice.
        if (name == "width" || name == "height" || name == "preserveAspectRatio") continue;
        if (name == "viewBox") hasViewBox = true;
        attrs += ' ';
        attrs += whole;
    }
    std::ostringstream root;
    root << "<svg" << attrs << " width=\"" << width << "\" height=\"" << height << "\" preserveAspectRatio=\"none\"";
    // Without a view box a larger width would only enlarge the canvas, not the drawing. For a
    // picture of 100 x 50 drawn at 200 x 100, the box `0 0 100 50` makes each of its units two
    // pixels.
    if (!hasViewBox) root << " viewBox=\"0 0 " << ownSize.x << ' ' << ownSize.y << '"';
    return svg.substr(0, open) + root.str() + svg.substr(i);
}

}  // namespace

int rasterWidth(const Picture& picture, float scale, int maxSide) {
    const PixelSize size = picture.pixelSize();
    float longest = static_cast<float>(std::max(size.width, size.height));
    // The longer side decides the limit, and the scale shrinks for both. A 2000 x 1000 picture at
    // scale 3 with `maxSide` 4096 would be 6000 wide, so the scale drops to 2.048 and the width to
    // 4096.
    if (longest * scale > static_cast<float>(maxSide)) scale = static_cast<float>(maxSide) / longest;
    // A tiny scale can round to 0, and a surface needs at least one pixel.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(size.width) * scale)));
}

// Returns a surface in RGBA byte order, or null with `error` filled in. A bitmap comes back at its
// own size whatever `scale` and `maxSide` say; only vector pictures are drawn to fit.
SurfacePtr rasterise(const Picture& picture, float scale, int maxSide, std::string& error) {
    const PixelSize size = picture.pixelSize();
    if (!picture.isVector()) {
        SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGBA32));
        if (!s) {
            error = SDL_GetError();
            return nullptr;
        }
        const auto& px = picture.pixels();
        // Copied row by row because SDL may pad its rows: `pitch` can exceed width * 4, while the
        // picture's pixels are packed tightly.
        for (int y = 0; y < size.height; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                        px.data() + static_cast<size_t>(y) * size.width * 4, static_cast<size_t>(size.width) * 4);
        return s;
    }
    const int width = rasterWidth(picture, scale, maxSide);
    const Vec2 world = picture.worldSize();
    // The height follows from the width already rounded and the exact proportions, not from the
    // scale again. A picture of 100 x 30 at scale 0.5 is 50 wide and so 15 high. The small floor
    // keeps a zero width from dividing.
    const int height =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * world.y / std::max(world.x, 1e-6f))));
    // The exact size in pixels, fractions included; `pixelSize` is rounded up and would distort
    // the view box slightly.
    const Vec2 own = world * picture.pixelsPerUnit();
    const std::string text = sizedToPixels(picture.svgText(), own, width, height);
    // SDL reads straight from `text` without copying it, so the string has to live until the load
    // is done.
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    // Height 0 lets SDL_image derive it from the width and the root's proportions, which
    // `sizedToPixels` has just fixed. The loader leaves the stream open, hence the close that
    // follows, on success and failure alike.
    SurfacePtr raw(IMG_LoadSizedSVG_RW(rw, width, 0));
    SDL_RWclose(rw);
    if (!raw) {
        error = IMG_GetError();
        return nullptr;
    }
    if (raw->format->format == SDL_PIXELFORMAT_RGBA32) return raw;
    SurfacePtr converted(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!converted) error = SDL_GetError();
    return converted;
}

}  // namespace sdl

// ---- the library --------------------------------------------------------------------------

struct PictureLibrary::Impl {
    // Pictures are held by pointer so that their addresses stay put when the map grows; `find` and
    // `require` hand those addresses out.
    std::unordered_map<std::string, std::unique_ptr<Picture>> pictures;
    // Means that loading was tried, not that it worked; a failure is told by `paletteError`.
    bool paletteLoaded = false;
    std::string paletteError;
    std::unordered_map<std::string, std::string> palette;  // name -> "#RRGGBB"
};

PictureLibrary::PictureLibrary(std::string rootDir) : impl_(std::make_unique<Impl>()), root_(std::move(rootDir)) {}

// Defined here, where `Impl` is a complete type, because destroying `impl_` needs its full
// definition.
PictureLibrary::~PictureLibrary() = default;

namespace {

bool isHexColour(const std::string& s) {
    // Only the seven-character form passes; `#RGB` and forms with opacity are refused.
    if (s.size() != 7 || s[0] != '#') return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Decides which `$` begins a token: `$leaf` does, while `$5` stays plain text.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

void PictureLibrary::loadPalette() {
    if (impl_->paletteLoaded) return;
    // Set before reading, so a broken palette is read once and its error repeated from memory. A
    // palette corrected on disk is not picked up by this library object.
    impl_->paletteLoaded = true;
    try {
        std::optional<std::string> text = readIfThere(root_, kPaletteFile);
        if (!text) throw LoadError(std::string(kPaletteFile) + ": cannot open the palette");
        json j = parseDataText(*text, kPaletteFile);
        if (!j.is_object()) throw LoadError(kPaletteFile, "/", "expected an object of colours");
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it->is_string() || !isHexColour(it->get<std::string>()))
                throw LoadError(kPaletteFile, "/" + jsonPointerToken(it.key()), "expected \"#RRGGBB\"");
            impl_->palette[it.key()] = it->get<std::string>();
        }
    } catch (const LoadError& e) {
        impl_->paletteError = e.what();
        // One bad entry voids the whole palette, including the colours read before it.
        impl_->palette.clear();
    }
}

std::string PictureLibrary::paletteProblem() {
    // Forces the load, so the answer is meaningful even before any picture has asked for a colour.
    loadPalette();
    return impl_->paletteError;
}

std::optional<Color> PictureLibrary::paletteColor(std::string_view name) {
    // Builds a one-token text and sends it through `applyPalette`, so this lookup follows the same
    // rules as pictures do. An unknown colour and an unreadable palette both end as nullopt.
    std::string probe = "$" + std::string(name);
    try {
        std::string hex = applyPalette(probe, "palette");
        return Color::parse(hex);
    } catch (const LoadError&) {
        return std::nullopt;
    }
}

// Replaces each `$name` by its colour: with leaf set to #3A7D2C, `fill="$leaf"` becomes
// `fill="#3A7D2C"`. An unknown name throws, with `fileLabel` telling which picture asked for it.
std::string PictureLibrary::applyPalette(std::string_view svg, std::string_view fileLabel) {
    std::string out;
    out.reserve(svg.size());
    for (size_t i = 0; i < svg.size(); ++i) {
        // The text up to the next `$` goes across whole: a picture is mostly not tokens.
        const size_t dollar = std::min(svg.find('$', i), svg.size());
        out.append(svg, i, dollar - i);
        i = dollar;
        if (i >= svg.size()) break;
        if (i + 1 >= svg.size() || !isNameStart(svg[i + 1])) {
            out += '$';
            continue;
        }
        // Takes the longest possible name, so `$leaf2` looks up leaf2 and not leaf followed by a
        // 2.
        size_t end = i + 1;
        while (end < svg.size() && isNameChar(svg[end])) ++end;
        std::string name(svg.substr(i + 1, end - i - 1));
        // Loaded only when a token turns up, so pictures without palette colours work even when
        // the palette is missing or broken.
        loadPalette();
        if (!impl_->paletteError.empty()) throw LoadError(std::string(fileLabel) + ": " + impl_->paletteError);
        auto it = impl_->palette.find(name);
        if (it == impl_->palette.end())
            throw LoadError(std::string(fileLabel) + ": unknown palette colour \"$" + name + "\" (not in " +
                            kPaletteFile + ")");
        out += it->second;
        // The loop's own increment then lands on the first character after the name.
        i = end - 1;
    }
    return out;
}

// On failure returns null with the reason in `error`, and caches nothing, so a later call tries
// the files again. A success is kept, and later changes to the files are not seen.
const Picture* PictureLibrary::find(std::string_view name, std::string& error) {
    std::string key(name);
    if (auto it = impl_->pictures.find(key); it != impl_->pictures.end()) return it->second.get();

    const std::string svgFile = key + ".svg";
    const std::string pngFile = key + ".png";
    const std::string sidecarFile = key + ".json";
    auto pic = std::unique_ptr<Picture>(new Picture());
    pic->name_ = key;
    pic->version_ = gNextVersion++;
    try {
        // When both files exist the SVG wins and the PNG is not looked at.
        if (std::optional<std::string> text = readIfThere(root_, svgFile)) {
            pic->file_ = svgFile;
            pic->vector_ = true;
            // Colours go in first, so the checks below see the very text that will be drawn.
            pic->svg_ = applyPalette(*text, svgFile);
            float w = 0, h = 0;
            if (!svgSize(pic->svg_, w, h))
                throw LoadError(svgFile + ": cannot read the picture: no <svg> element with a width and height or a viewBox");
            checkSide(svgFile, w, h);
            checkWellFormed(svgFile, pic->svg_);
            pic->exactWidth_ = w;
            pic->exactHeight_ = h;
            // Rounded up, so that a size of 10.2 pixels reports 11 and no part of the art falls
            // outside. `worldSize` uses the exact values instead.
            pic->pixelSize_ = {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
        } else if (readIfThere(root_, pngFile)) {
            // The read that led here only settles whether the file exists, and turns a folder of
            // that name into a LoadError; SDL_image opens the file again to decode it.
            pic->file_ = pngFile;
            sdl::SurfacePtr raw(IMG_Load((root_ + "/" + pngFile).c_str()));
            if (!raw) throw LoadError(pngFile + ": cannot read the picture: " + IMG_GetError());
            // PNGs decode to various formats; converting gives the R, G, B, A byte order that
            // `pixels` promises on any machine.
            sdl::SurfacePtr s(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
            if (!s) throw LoadError(pngFile + ": cannot read the picture: " + SDL_GetError());
            checkSide(pngFile, static_cast<float>(s->w), static_cast<float>(s->h));
            pic->pixelSize_ = {s->w, s->h};
            pic->exactWidth_ = static_cast<float>(s->w);
            pic->exactHeight_ = static_cast<float>(s->h);
            // The rows are stored without padding, so the surface's pitch must be left behind
            // while copying.
            pic->pixels_.resize(static_cast<size_t>(s->w) * s->h * 4);
            for (int y = 0; y < s->h; ++y)
                std::memcpy(pic->pixels_.data() + static_cast<size_t>(y) * s->w * 4,
                            static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                            static_cast<size_t>(s->w) * 4);
        } else {
            throw LoadError(svgFile + ": no such picture (nor " + pngFile + ")");
        }

        if (std::optional<std::string> sidecar = readIfThere(root_, sidecarFile)) {
            json j = parseDataText(*sidecar, sidecarFile);
            if (!j.is_object()) throw LoadError(sidecarFile, "/", "expected an object");
            // Returns the value as a float, or throws with `place`, the JSON pointer of the value
            // at fault.
            auto number = [&](const json& v, const std::string& place) {
                if (!v.is_number()) throw LoadError(sidecarFile, place, "expected a number");
                if (std::string problem = dataFloatProblem(v); !problem.empty())
                    throw LoadError(sidecarFile, place, problem);
                return v.get<float>();
            };
            for (auto it = j.begin(); it != j.end(); ++it) {
                const json& v = it.value();
                if (it.key() == "pixelsPerUnit") {
                    // Zero must be refused as well as negatives, because `worldSize` divides by
                    // this value.
                    if (!v.is_number() || number(v, "/pixelsPerUnit") <= 0)
                        throw LoadError(sidecarFile, "/pixelsPerUnit", "expected a positive number");
                    pic->pixelsPerUnit_ = v.get<float>();
                } else if (it.key() == "pivot") {
                    if (!v.is_array() || v.size() != 2) throw LoadError(sidecarFile, "/pivot", "expected [x, y]");
                    pic->pivot_ = {number(v[0], "/pivot/0"), number(v[1], "/pivot/1")};
                } else {
                    // Unknown keys are errors, so a misspelt `pivot` is reported and does not
                    // quietly leave the default in force.
                    throw LoadError(sidecarFile, "/" + jsonPointerToken(it.key()),
                                    "unknown key (pixelsPerUnit, pivot)");
                }
            }
        }
    } catch (const LoadError& e) {
        // Only LoadError becomes an error text; other exceptions pass through to the caller.
        error = e.what();
        return nullptr;
    }
    // Taken before the move, which leaves `pic` empty. The picture enters the map only now, after
    // all checks have passed.
    Picture* raw = pic.get();
    impl_->pictures[key] = std::move(pic);
    return raw;
}

// The throwing form of `find`, for callers that cannot go on without the picture.
const Picture& PictureLibrary::require(std::string_view name) {
    std::string err;
    const Picture* p = find(name, err);
    if (!p) throw LoadError(err);
    return *p;
}

const Picture& PictureLibrary::fromSvgText(const std::string& name, std::string_view svgText,
                                           const PictureOptions& options) {
    // Everything that can be refused is checked on local values before the map is touched. A bad
    // text thus leaves an existing picture as it was, and no empty entry behind for a new name.
    std::string svg = applyPalette(svgText, name);
    float w = 0, h = 0;
    if (!svgSize(svg, w, h))
        throw LoadError(name + ": cannot read the picture: no <svg> element with a width and height or a viewBox");
    checkSide(name, w, h);
    checkWellFormed(name, svg);
    auto& slot = impl_->pictures[name];
    if (!slot) {
        slot = std::unique_ptr<Picture>(new Picture());
        slot->name_ = name;
    }
    // An existing picture is refilled in place, so pointers to it stay valid and show the new
    // content. References taken earlier to its `svgText` or `pixels` see the change too.
    Picture& pic = *slot;
    // The slot may hold a picture that came from a file, perhaps a bitmap, so its file name and
    // pixels have to go.
    pic.file_.clear();
    pic.vector_ = true;
    pic.svg_ = std::move(svg);
    pic.pixels_.clear();
    pic.exactWidth_ = w;
    pic.exactHeight_ = h;
    pic.pixelSize_ = {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
    // Zero and negative values fall back to the usual 100, since a division by this number follows
    // later.
    pic.pixelsPerUnit_ = options.pixelsPerUnit > 0 ? options.pixelsPerUnit : 100.0f;
    pic.pivot_ = options.pivot;
    // A new number on each call is what tells caches that textures made from the old content are
    // out of date.
    pic.version_ = gNextVersion++;
    return pic;
}

void PictureLibrary::addProviderTo(AssetLibrary& assets) {
    // The provider keeps `this`, so the library must outlive any lookup made through `assets`.
    // Pictures found this way share the cache with direct calls to `find`.
    assets.addProvider(typeid(Picture), [this](std::string_view name, std::string& error) -> const void* {
        return find(name, error);
    });
}

}  // namespace lh
