// The skins of art/frog/skins.json, checked against the accessories and the palette, and
// every skin composed in every pose into the picture library.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "frog/FrogArt.h"
#include "frog/art/FrogAccessories.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/render/PictureLibrary.h"

namespace lh {

namespace {

using frogart::findAccessory;

// Used for error messages only. readSkins asks the asset library for the same path without its
// extension, so the two must change together.
const char* const kSkinsFile = "art/frog/skins.json";

// The file's records, read by the data loader so that its errors name the file and the place.
struct SkinRecord : Object {
    std::string name;
    // An empty colour means the skin does not set it, and readSkins then takes the one in
    // defaults.
    std::string body, bodyShade, bodyLight, outline, belly, bellyShade, eyeWhite, pupil, glint, mouth, tongue, cheek;
    std::vector<std::string> accessories, items;

    /// The fields the file sets, by their keys; the colours' come from the table below.
    template <class Fields>
    static void describe(Fields& f);
};

struct SkinsRecord : DataAsset {
    SkinRecord defaults;
    std::vector<SkinRecord> skins;

    template <class Fields>
    static void describe(Fields& f) {
        f.field("defaults", &SkinsRecord::defaults).field("skins", &SkinsRecord::skins);
    }
};

using ColourField = std::string SkinRecord::*;
// Ties one colour's field name in the file to its member in the record and in the finished skin.
struct ColourName {
    const char* name;
    ColourField record;
    std::string FrogSkin::*skin;
};
// Drives both the registration of the fields and the checking and copying in readSkins. A new
// colour needs a row here as well as its two members, or it is neither read nor passed on.
const ColourName kColours[] = {
    {"body", &SkinRecord::body, &FrogSkin::body},
    {"bodyShade", &SkinRecord::bodyShade, &FrogSkin::bodyShade},
    {"bodyLight", &SkinRecord::bodyLight, &FrogSkin::bodyLight},
    {"outline", &SkinRecord::outline, &FrogSkin::outline},
    {"belly", &SkinRecord::belly, &FrogSkin::belly},
    {"bellyShade", &SkinRecord::bellyShade, &FrogSkin::bellyShade},
    {"eyeWhite", &SkinRecord::eyeWhite, &FrogSkin::eyeWhite},
    {"pupil", &SkinRecord::pupil, &FrogSkin::pupil},
    {"glint", &SkinRecord::glint, &FrogSkin::glint},
    {"mouth", &SkinRecord::mouth, &FrogSkin::mouth},
    {"tongue", &SkinRecord::tongue, &FrogSkin::tongue},
    {"cheek", &SkinRecord::cheek, &FrogSkin::cheek},
};

template <class Fields>
void SkinRecord::describe(Fields& f) {
    f.field("name", &SkinRecord::name)
        .field("accessories", &SkinRecord::accessories)
        .field("items", &SkinRecord::items);
    for (const ColourName& c : kColours)
        f.field(c.name, c.record);
}

void registerSkinTypes(TypeRegistry& types) {
    types.add<SkinRecord>("FrogSkin");
    types.add<SkinsRecord>("FrogSkins");
}

// Ends the load at the first problem; `where` is a slash-separated path into the file, such as
// "/skins/2/body".
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw LoadError(kSkinsFile, where, what);
}

// Takes exactly "#" and six hex digits, so the short form "#abc" is refused. The cast matters
// because isxdigit is undefined for negative char values.
bool isHex(const std::string& s) {
    if (s.size() != 7 || s[0] != '#') return false;
    return std::all_of(s.begin() + 1, s.end(),
                       [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; });
}

// Also used for skin names, which become part of a picture key: "moss_2" passes, while "2moss" and
// anything with a slash or space fails. A name that passes cannot start with "#", so it is not
// mistaken for a hex colour later.
bool isPaletteName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; });
}

std::string skinPlace(size_t i, const char* field) {
    return "/skins/" + std::to_string(i) + "/" + field;
}

/// Reads and checks skins.json; `knownColour` says whether a palette name exists (the
/// palette is the picture library's business, so only registering can ask).
std::vector<FrogSkin> readSkins(const std::string& assetDir,
                                const std::function<bool(const std::string&)>& knownColour) {
    TypeRegistry types;
    registerSkinTypes(types);
    AssetLibrary assets(assetDir, types);
    std::string error;
    // The cast relies on asking for this same type by its typeid. What is needed is copied out of
    // the record into FrogSkins, so the result does not depend on the local library.
    const auto* file = static_cast<const SkinsRecord*>(assets.resolve(typeid(SkinsRecord), "art/frog/skins", error));
    if (!file) throw LoadError(error);
    if (file->skins.empty()) fail("/skins", "no skins");

    std::vector<FrogSkin> skins;
    for (size_t i = 0; i < file->skins.size(); ++i) {
        const SkinRecord& r = file->skins[i];
        FrogSkin s;
        s.name = r.name;
        if (!isPaletteName(s.name)) fail(skinPlace(i, "name"), "expected a name of letters and digits");
        // Only earlier skins are compared, so the error points at the later of two equal names.
        // Two skins sharing a name would ask for the same picture keys.
        for (const FrogSkin& other : skins)
            if (other.name == s.name) fail(skinPlace(i, "name"), "a second skin called \"" + s.name + "\"");
        for (const ColourName& c : kColours) {
            const std::string& own = r.*c.record;
            const std::string& value = own.empty() ? file->defaults.*c.record : own;
            // Blames the place the value came from: a bad colour inherited by skin 3 is reported
            // under /defaults, not /skins/3. A default that every skin overrides is never looked
            // at.
            const std::string place = own.empty() ? "/defaults/" + std::string(c.name) : skinPlace(i, c.name);
            if (value.empty()) fail(skinPlace(i, c.name), "no colour (nor one in /defaults)");
            if (!isHex(value) && !isPaletteName(value))
                fail(place, "expected a palette colour name or \"#RRGGBB\", not \"" + value + "\"");
            // An empty knownColour skips this test, so a palette name is then checked for its form
            // only.
            if (!isHex(value) && knownColour && !knownColour(value))
                fail(place, "\"" + value + "\" is not a colour of art/palette.json");
            s.*c.skin = value;
        }
        s.accessories = r.accessories;
        for (size_t k = 0; k < s.accessories.size(); ++k)
            if (!findAccessory(s.accessories[k]))
                fail(skinPlace(i, "accessories") + "/" + std::to_string(k),
                     "unknown accessory \"" + s.accessories[k] + "\"");
        s.items = r.items;
        // An item has to pass two tests, being a known item and being worn by this skin. The first
        // runs first, so a misspelt name is reported as unknown rather than as not worn.
        for (size_t k = 0; k < s.items.size(); ++k) {
            const auto& names = frogItemNames();
            if (std::find(names.begin(), names.end(), s.items[k]) == names.end())
                fail(skinPlace(i, "items") + "/" + std::to_string(k), "unknown item \"" + s.items[k] + "\"");
            if (std::find(s.accessories.begin(), s.accessories.end(), s.items[k]) == s.accessories.end())
                fail(skinPlace(i, "items") + "/" + std::to_string(k),
                     "\"" + s.items[k] + "\" is not one of the skin's accessories");
        }
        skins.push_back(std::move(s));
    }
    return skins;
}

/// One picture of the frog to compose: a skin in a pose, or the skin's preview.
struct Composed {
    std::string name;
    const FrogSkin* skin;
    FrogPose pose;
    bool preview;
    std::string svg;
};

// Composing a hundred-odd pictures as text takes several milliseconds of every start before its
// first frame, and each depends on its skin and pose alone: a few threads share them. The
// library still takes them one after another, in the same order, on the caller's thread.
constexpr size_t kComposeHelpers = 3;
constexpr size_t kPicturesPerHelper = 16;

void compose(std::vector<Composed>& pictures) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < pictures.size();) {
            Composed& c = pictures[i];
            c.svg = c.preview ? frogPreviewSvg(*c.skin) : frogSvg(*c.skin, c.pose);
        }
    };
    std::vector<std::thread> helpers;
#ifndef __EMSCRIPTEN__
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t count = std::min({kComposeHelpers, cores - 1, pictures.size() / kPicturesPerHelper});
    try {
        for (size_t k = 0; k < count; ++k)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: this one composes the rest.
    }
#endif
    work();
    for (std::thread& t : helpers)
        t.join();
}

}  // namespace

std::vector<FrogSkin> loadFrogSkins(const std::string& assetDir) {
    // The empty function means no palette is asked, so a skin naming a colour that does not exist
    // still loads here and is refused only by registerFrogArt.
    return readSkins(assetDir, {});
}

void registerFrogArt(PictureLibrary& pictures, const std::string& assetDir) {
    // A palette that does not read is its own fault, not one of every colour a skin names.
    if (std::string problem = pictures.paletteProblem(); !problem.empty()) throw LoadError(problem);
    const std::vector<FrogSkin> skins =
        readSkins(assetDir, [&pictures](const std::string& name) { return pictures.paletteColor(name).has_value(); });
    const PictureOptions options{100, {0.5f, 0.5f}};
    std::vector<Composed> composed;
    for (const FrogSkin& skin : skins)
        for (FrogPose pose : kFrogPoses)
            composed.push_back(
                {"art/frog/" + skin.name + "/" + std::string(frogPoseName(pose)), &skin, pose, false, {}});
    for (const FrogSkin& skin : skins)
        composed.push_back({"art/frog/" + skin.name + "/preview", &skin, FrogPose::Idle, true, {}});
    compose(composed);
    for (const Composed& c : composed)
        pictures.fromSvgText(c.name, c.svg, options);
    for (const std::string& item : frogItemNames())
        pictures.fromSvgText("art/frog/items/" + item, frogItemSvg(item));
    // The dots of the last flight's trace: 0.09 units across, white for the sprite to tint.
    pictures.fromSvgText("art/frog/trace-dot",
                         R"(<svg xmlns="http://www.w3.org/2000/svg" width="18" height="18" viewBox="0 0 18 18">)"
                         R"(<circle cx="9" cy="9" r="8" fill="#FFFFFF"/></svg>)",
                         PictureOptions{200, {0.5f, 0.5f}});
}

}  // namespace lh
