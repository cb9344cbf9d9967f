#include "platform/render/PictureLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "platform/assets/AssetLibrary.h"
#include "platform/render/Picture.h"
#include "platform/render/detail/PictureRaster.h"

namespace lh {

namespace {

using json = nlohmann::json;

constexpr const char* kPaletteFile = "art/palette.json";

std::atomic<uint64_t> gNextVersion{1};

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool fileExists(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

// ---- SVG size -----------------------------------------------------------------------------
// Sizes come from the root element's attributes so that loading a picture never needs a
// rasteriser. Units convert at 96 pixels per inch, as the rasteriser does.

std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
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
        pos = p;
    }
    return std::nullopt;
}

/// A length in pixels; nullopt for relative units (%, em) that only the viewBox can settle.
std::optional<float> svgLength(const std::string& text) {
    const char* s = text.c_str();
    char* end = nullptr;
    float v = std::strtof(s, &end);
    if (end == s) return std::nullopt;
    std::string unit(end);
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
    if (unit.empty() || unit == "px") return v;
    if (unit == "pt") return v * 96.0f / 72.0f;
    if (unit == "pc") return v * 16.0f;
    if (unit == "mm") return v * 96.0f / 25.4f;
    if (unit == "cm") return v * 96.0f / 2.54f;
    if (unit == "in") return v * 96.0f;
    return std::nullopt;
}

bool svgSize(std::string_view svg, float& w, float& h) {
    size_t open = svg.find("<svg");
    if (open == std::string_view::npos) return false;
    size_t close = svg.find('>', open);
    if (close == std::string_view::npos) return false;
    std::string_view tag = svg.substr(open, close - open);
    std::optional<float> aw, ah;
    if (auto a = attribute(tag, "width")) aw = svgLength(*a);
    if (auto a = attribute(tag, "height")) ah = svgLength(*a);
    float vbW = 0, vbH = 0;
    if (auto vb = attribute(tag, "viewBox")) {
        std::string t = *vb;
        for (char& c : t)
            if (c == ',') c = ' ';
        std::istringstream in(t);
        float x = 0, y = 0;
        in >> x >> y >> vbW >> vbH;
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

SurfacePtr rasterise(const Picture& picture, float scale, int maxSide, std::string& error) {
    const PixelSize size = picture.pixelSize();
    if (!picture.isVector()) {
        SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGBA32));
        if (!s) {
            error = SDL_GetError();
            return nullptr;
        }
        const auto& px = picture.pixels();
        for (int y = 0; y < size.height; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                        px.data() + static_cast<size_t>(y) * size.width * 4, static_cast<size_t>(size.width) * 4);
        return s;
    }
    float longest = static_cast<float>(std::max(size.width, size.height));
    if (longest * scale > static_cast<float>(maxSide)) scale = static_cast<float>(maxSide) / longest;
    int width = std::max(1, static_cast<int>(std::lround(static_cast<float>(size.width) * scale)));
    const std::string& text = picture.svgText();
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    // Only the width is given: the rasteriser then keeps the picture's proportions.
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
    std::unordered_map<std::string, std::unique_ptr<Picture>> pictures;
    bool paletteLoaded = false;
    std::string paletteError;
    std::unordered_map<std::string, std::string> palette;  // name -> "#RRGGBB"
};

PictureLibrary::PictureLibrary(std::string rootDir) : impl_(std::make_unique<Impl>()), root_(std::move(rootDir)) {}

PictureLibrary::~PictureLibrary() = default;

namespace {

bool isHexColour(const std::string& s) {
    if (s.size() != 7 || s[0] != '#') return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

std::optional<Color> PictureLibrary::paletteColor(std::string_view name) {
    std::string probe = "$" + std::string(name);
    try {
        std::string hex = applyPalette(probe, "palette");
        return Color::parse(hex);
    } catch (const LoadError&) {
        return std::nullopt;
    }
}

std::string PictureLibrary::applyPalette(std::string_view svg, std::string_view fileLabel) {
    auto loadPalette = [this] {
        if (impl_->paletteLoaded) return;
        impl_->paletteLoaded = true;
        std::string text;
        if (!readFile(root_ + "/" + kPaletteFile, text)) {
            impl_->paletteError = std::string(kPaletteFile) + ": cannot open the palette";
            return;
        }
        json j = json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            impl_->paletteError = std::string(kPaletteFile) + ": not a JSON object of colours";
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it->is_string() || !isHexColour(it->get<std::string>())) {
                impl_->paletteError = std::string(kPaletteFile) + ": /" + it.key() + ": expected \"#RRGGBB\"";
                impl_->palette.clear();
                return;
            }
            impl_->palette[it.key()] = it->get<std::string>();
        }
    };

    std::string out;
    out.reserve(svg.size());
    for (size_t i = 0; i < svg.size(); ++i) {
        char c = svg[i];
        if (c != '$' || i + 1 >= svg.size() || !isNameStart(svg[i + 1])) {
            out += c;
            continue;
        }
        size_t end = i + 1;
        while (end < svg.size() && isNameChar(svg[end])) ++end;
        std::string name(svg.substr(i + 1, end - i - 1));
        loadPalette();
        if (!impl_->paletteError.empty()) throw LoadError(std::string(fileLabel) + ": " + impl_->paletteError);
        auto it = impl_->palette.find(name);
        if (it == impl_->palette.end())
            throw LoadError(std::string(fileLabel) + ": unknown palette colour \"$" + name + "\" (not in " +
                            kPaletteFile + ")");
        out += it->second;
        i = end - 1;
    }
    return out;
}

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
        std::string text;
        if (readFile(root_ + "/" + svgFile, text)) {
            pic->file_ = svgFile;
            pic->vector_ = true;
            pic->svg_ = applyPalette(text, svgFile);
            float w = 0, h = 0;
            if (!svgSize(pic->svg_, w, h))
                throw LoadError(svgFile + ": cannot read the picture: no <svg> element with a width and height or a viewBox");
            pic->exactWidth_ = w;
            pic->exactHeight_ = h;
            pic->pixelSize_ = {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
        } else if (fileExists(root_ + "/" + pngFile)) {
            pic->file_ = pngFile;
            sdl::SurfacePtr raw(IMG_Load((root_ + "/" + pngFile).c_str()));
            if (!raw) throw LoadError(pngFile + ": cannot read the picture: " + IMG_GetError());
            sdl::SurfacePtr s(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
            if (!s) throw LoadError(pngFile + ": cannot read the picture: " + SDL_GetError());
            pic->pixelSize_ = {s->w, s->h};
            pic->exactWidth_ = static_cast<float>(s->w);
            pic->exactHeight_ = static_cast<float>(s->h);
            pic->pixels_.resize(static_cast<size_t>(s->w) * s->h * 4);
            for (int y = 0; y < s->h; ++y)
                std::memcpy(pic->pixels_.data() + static_cast<size_t>(y) * s->w * 4,
                            static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                            static_cast<size_t>(s->w) * 4);
        } else {
            throw LoadError(svgFile + ": no such picture (nor " + pngFile + ")");
        }

        std::string sidecar;
        if (readFile(root_ + "/" + sidecarFile, sidecar)) {
            json j = json::parse(sidecar, nullptr, false);
            if (j.is_discarded() || !j.is_object()) throw LoadError(sidecarFile + ": not a JSON object");
            for (auto it = j.begin(); it != j.end(); ++it) {
                const json& v = it.value();
                if (it.key() == "pixelsPerUnit") {
                    if (!v.is_number() || v.get<float>() <= 0)
                        throw LoadError(sidecarFile + ": /pixelsPerUnit: expected a positive number");
                    pic->pixelsPerUnit_ = v.get<float>();
                } else if (it.key() == "pivot") {
                    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                        throw LoadError(sidecarFile + ": /pivot: expected [x, y]");
                    pic->pivot_ = {v[0].get<float>(), v[1].get<float>()};
                } else {
                    throw LoadError(sidecarFile + ": /" + it.key() + ": unknown key (pixelsPerUnit, pivot)");
                }
            }
        }
    } catch (const LoadError& e) {
        error = e.what();
        return nullptr;
    }
    Picture* raw = pic.get();
    impl_->pictures[key] = std::move(pic);
    return raw;
}

const Picture& PictureLibrary::require(std::string_view name) {
    std::string err;
    const Picture* p = find(name, err);
    if (!p) throw LoadError(err);
    return *p;
}

const Picture& PictureLibrary::fromSvgText(const std::string& name, std::string_view svgText,
                                           const PictureOptions& options) {
    std::string svg = applyPalette(svgText, name);
    float w = 0, h = 0;
    if (!svgSize(svg, w, h))
        throw LoadError(name + ": cannot read the picture: no <svg> element with a width and height or a viewBox");
    auto& slot = impl_->pictures[name];
    if (!slot) {
        slot = std::unique_ptr<Picture>(new Picture());
        slot->name_ = name;
    }
    Picture& pic = *slot;
    pic.file_.clear();
    pic.vector_ = true;
    pic.svg_ = std::move(svg);
    pic.pixels_.clear();
    pic.exactWidth_ = w;
    pic.exactHeight_ = h;
    pic.pixelSize_ = {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
    pic.pixelsPerUnit_ = options.pixelsPerUnit > 0 ? options.pixelsPerUnit : 100.0f;
    pic.pivot_ = options.pivot;
    pic.version_ = gNextVersion++;
    return pic;
}

void PictureLibrary::addProviderTo(AssetLibrary& assets) {
    assets.addProvider(typeid(Picture), [this](std::string_view name, std::string& error) -> const void* {
        return find(name, error);
    });
}

}  // namespace lh
