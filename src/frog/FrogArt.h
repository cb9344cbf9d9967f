#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

class PictureLibrary;

/// The frog's sprites: the seven of a skin's sprite set, and the dead body.
enum class FrogPose { Idle, Jump, Fall, FallOhno, Succesful, DefaultIdle, IdleOhno, Dead };

inline constexpr std::array<FrogPose, 8> kFrogPoses = {FrogPose::Idle,     FrogPose::Jump,      FrogPose::Fall,
                                                       FrogPose::FallOhno, FrogPose::Succesful, FrogPose::DefaultIdle,
                                                       FrogPose::IdleOhno, FrogPose::Dead};

/// The pose as picture names spell it: "idle", "jump", ... "dead".
std::string_view frogPoseName(FrogPose pose);

/// A skin: one colour per layer of the frog (a palette name such as "frog", or "#RRGGBB") and
/// the accessory layers drawn with it. Items are the accessories the dead body sheds: they are
/// left off the dead pose and have pictures of their own.
struct FrogSkin {
    std::string name;
    std::string body, bodyShade, bodyLight, outline;
    std::string belly, bellyShade;
    std::string eyeWhite, pupil, glint;
    std::string mouth, tongue, cheek;
    std::vector<std::string> accessories;
    std::vector<std::string> items;
};

/// Every frog sprite has this canvas, in pixels at 100 per world unit, with the body's centre
/// at its centre: switching sprites never moves the frog.
inline constexpr int kFrogCanvasPixels = 100;
/// In the poses at rest the feet rest this far (world units) below the body's centre; the
/// body is about 0.6 units wide with its thighs.
inline constexpr float kFrogFeetBelowCentre = 0.25f;

/// The skins of assets/art/frog/skins.json, in file order. Throws LoadError naming the file
/// (and the place in it) when it is missing, malformed, or names an unknown accessory.
std::vector<FrogSkin> loadFrogSkins(const std::string& assetDir);

/// The SVG text of a skin in a pose. Palette colours stay `$name` tokens, so the text is ready
/// for PictureLibrary::fromSvgText.
std::string frogSvg(const FrogSkin& skin, FrogPose pose);

/// The shop's preview of a skin: the idle frog on a lily pad in a round window, larger than in
/// play.
std::string frogPreviewSvg(const FrogSkin& skin);

/// The items shed by the dead body: "boot", "crown", "santaHat".
const std::vector<std::string>& frogItemNames();
/// The SVG text of an item on its own; throws std::invalid_argument for an unknown item.
std::string frogItemSvg(std::string_view item);

/// Composes every skin in every pose as "art/frog/<skin>/<pose>", its shop preview as
/// "art/frog/<skin>/preview" and the items as
/// "art/frog/items/<item>". Throws LoadError naming skins.json on bad skin data (including a
/// colour the palette does not have).
void registerFrogArt(PictureLibrary& pictures, const std::string& assetDir);

}  // namespace lh
