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

std::string frogSvg(const FrogSkin& skin, FrogPose pose) {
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
