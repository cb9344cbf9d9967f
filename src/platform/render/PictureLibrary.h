#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Color.h"
#include "platform/core/Math.h"

namespace lh {

class AssetLibrary;
class Picture;

/// How a picture made at run time sits in the world.
struct PictureOptions {
    float pixelsPerUnit = 100;
    Vec2 pivot{0.5f, 0.5f};
};

/// The art of the game, by asset name. "art/frog/idle" is assets/art/frog/idle.svg, or .png when
/// there is no SVG, with an optional sidecar assets/art/frog/idle.json of the form
/// {"pixelsPerUnit": 100, "pivot": [0.5, 0.5]}.
///
/// Every SVG takes its colours from the palette, assets/art/palette.json ({"water": "#1F6F8B",
/// ...}): a token `$water` anywhere in the SVG text becomes that colour when the picture loads.
/// So one file recolours all the art, and skins can be composed as text and recoloured alike.
///
/// Pictures only hold text and pixels: loading needs no window, and headless runs see the
/// same sizes as windowed ones.
class PictureLibrary {
public:
    /// `rootDir` is the asset directory.
    explicit PictureLibrary(std::string rootDir);
    ~PictureLibrary();
    PictureLibrary(const PictureLibrary&) = delete;
    PictureLibrary& operator=(const PictureLibrary&) = delete;

    /// The picture of that name, loaded on first use; nullptr with `error` naming the file when
    /// it is missing or cannot be read.
    const Picture* find(std::string_view name, std::string& error);
    /// Like find, but throws LoadError.
    const Picture& require(std::string_view name);

    /// Makes (or replaces, keeping its address) the picture `name` from SVG text, palette
    /// tokens filled in. Throws LoadError when the text is no well-formed SVG of a sane size or
    /// uses an unknown palette colour.
    const Picture& fromSvgText(const std::string& name, std::string_view svgText, const PictureOptions& options = {});

    /// A colour of the palette by name, if it has one.
    std::optional<Color> paletteColor(std::string_view name);
    /// Empty when the palette reads well; else its one line naming art/palette.json.
    std::string paletteProblem();
    /// The SVG text with every `$name` token replaced by its palette colour; throws LoadError
    /// naming `fileLabel` on an unknown name.
    std::string applyPalette(std::string_view svgText, std::string_view fileLabel);

    /// Lets data refer to pictures by name: `"picture": "art/frog/idle"`.
    void addProviderTo(AssetLibrary& assets);

    const std::string& rootDir() const { return root_; }

private:
    void loadPalette();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string root_;
};

}  // namespace lh
