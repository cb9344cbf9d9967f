// The frog is drawn once, as layers over a few named body points; a pose moves the points
// and picks a face, a skin fills in the colours and adds accessories. Everything is composed
// as SVG text at load, so thirteen skins in eight poses stay consistent and cheap. The parts
// live in frog/art: the SVG writer, the poses and the frog's own layers, the accessories, and
// the skins loader that registers the pictures.
#include "frog/FrogArt.h"

#include <algorithm>
#include <stdexcept>

#include "frog/art/FrogAccessories.h"
#include "frog/art/FrogPoses.h"
#include "frog/art/SvgWriter.h"

namespace lh {

using namespace frogart;

namespace {

/// The frog's layers in drawing units, without the picture around them.
std::string frogLayers(const FrogSkin& skin, FrogPose pose) {
    Pose p = poseOf(pose);
    const Ink ink(skin);

    std::vector<const Accessory*> worn;
    bool legsHidden = false;
    for (const std::string& name : skin.accessories) {
        const Accessory* a = findAccessory(name);
        if (!a) continue;
        if (pose == FrogPose::Dead && std::find(skin.items.begin(), skin.items.end(), name) != skin.items.end())
            continue;
        worn.push_back(a);
        legsHidden = legsHidden || a->hidesLegs;
        p.pupilScale *= a->pupilScale;
    }
    const Frame f = frameOf(p);
    auto accessories = [&](SvgWriter& svg, Slot slot) {
        for (const Accessory* a : worn)
            if (a->slot == slot && a->draw) a->draw(svg, p, f, ink);
    };

    SvgWriter svg;
    if (p.tilt != 0) svg.open("rotate(" + num(p.tilt) + " " + num(kCx) + " " + num(kCy) + ")");
    accessories(svg, Slot::Behind);
    // The legs hang from behind the body (only thighs and feet show past it); the arms come
    // in front of the belly.
    if (!legsHidden) legs(svg, p, ink);
    arms(svg, p, ink, true);
    body(svg, p, f, ink);
    belly(svg, f, ink);
    accessories(svg, Slot::Body);
    arms(svg, p, ink, false);
    mouth(svg, p, f, ink);
    eyes(svg, p, f, ink);
    accessories(svg, Slot::Face);
    accessories(svg, Slot::Head);
    if (p.tilt != 0) svg.close();
    return svg.text;
}

// The preview stands the idle frog on a lily pad in a round window of its own colours, a
// little larger than in play, moved down so that hats and crowns stay inside the window.
constexpr float kPreviewScale = 1.22f;
constexpr float kPreviewDrop = 14;
constexpr float kPreviewRadius = 94;

}  // namespace

std::string frogSvg(const FrogSkin& skin, FrogPose pose) {
    return document(0, 0, kUnits, kUnits, frogLayers(skin, pose));
}

std::string frogPreviewSvg(const FrogSkin& skin) {
    const Ink ink(skin);
    const P centre{kCx, kCy};
    SvgWriter svg;
    svg.circle(centre, kPreviewRadius + kLine, ink.line, 0.55f);
    svg.circle(centre, kPreviewRadius, "$skyHorizon");
    svg.circle(centre, kPreviewRadius, ink.light, 0.45f);
    svg.fill(M({kCx - 78, 150}) + Q({kCx, 140}, {kCx + 78, 150}) + L({kCx + 56, 175}) + Q({kCx, 196}, {kCx - 56, 175}) +
                 "Z",
             "$water", 0.55f);
    const float feet = kCy + kPreviewDrop + 50 * kPreviewScale;
    svg.ellipse({kCx, feet + 4}, 74, 17, "$lilyDark");
    svg.ellipse({kCx, feet}, 72, 15, "$lily");
    svg.ellipse({kCx - 22, feet - 4}, 26, 5, "$lilyLight", 0, 0.7f);
    svg.fill(M({kCx + 30, feet}) + L({kCx + 70, feet - 8}) + L({kCx + 72, feet + 2}) + "Z", "$lilyDark");
    svg.open("translate(" + num(kCx) + " " + num(kCy + kPreviewDrop) + ") scale(" + num(kPreviewScale) +
             ") translate(" + num(-kCx) + " " + num(-kCy) + ")");
    svg.text += frogLayers(skin, FrogPose::Idle);
    svg.close();
    return document(0, 0, kUnits, kUnits, svg.text);
}

const std::vector<std::string>& frogItemNames() {
    static const std::vector<std::string> names = {"boot", "crown", "santaHat"};
    return names;
}

std::string frogItemSvg(std::string_view item) {
    const Accessory* a = findAccessory(item);
    const auto& names = frogItemNames();
    if (!a || std::find(names.begin(), names.end(), item) == names.end())
        throw std::invalid_argument("no frog item \"" + std::string(item) + "\"");
    const Pose p = poseOf(FrogPose::Idle);
    const Frame f = frameOf(p);
    FrogSkin plain;
    const Ink ink(plain);
    SvgWriter svg;
    a->draw(svg, p, f, ink);
    return document(a->box[0], a->box[1], a->box[2], a->box[3], svg.text);
}

}  // namespace lh
