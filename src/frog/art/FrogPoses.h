#pragma once
// The frog's own body: where its points sit in each pose, and the layers drawn over them
// (legs, arms, body, belly, mouth, eyes) in a skin's colours.
#include <string>

#include "frog/FrogArt.h"
#include "frog/art/SvgWriter.h"

namespace lh::frogart {

/// The colours of one skin as the pictures spell them: palette names become `$name` tokens.
struct Ink {
    std::string body, shade, light, line, belly, bellyShade, white, pupil, glint, mouth, tongue, cheek;

    explicit Ink(const FrogSkin& s);
};

enum class Eyes { Open, Wide, Happy, Calm, Crossed };
enum class Mouth { Smile, Eager, Grin, Puffed, Gasp, Calm, TongueOut };

/// A limb from its root (hip, shoulder) through its bend (knee, elbow) to its end (ankle,
/// wrist), where the toes fan out along `toes` (degrees, 0 = right, 90 = down).
struct Limb {
    P root, bend, end;
    float toes = 90;
    /// The limb on the far side of the body: drawn in shade.
    bool far = false;
    /// Hangs from behind the body, only what sticks out past it shows (legs always do).
    bool behind = false;
};

struct Pose {
    /// Degrees clockwise about the body's centre: the whole frog leans with it.
    float tilt = 0;
    float rx = 50, ry = 38;
    Limb legs[2];
    Limb arms[2];
    Eyes eyes = Eyes::Open;
    P look{3, 1};
    Mouth mouth = Mouth::Smile;
    bool brows = false;  // worried brows
    bool blush = false;
    bool cheeks = false;  // puffed out
    /// Pupil size relative to the usual (skins with dark eye sockets glow through small ones).
    float pupilScale = 1;
};

/// The points of a pose (its face, its limbs, its lean), before a skin's accessories change it.
Pose poseOf(FrogPose pose);

/// Where things are on the body in a pose: what the layers and accessories hang from.
struct Frame {
    P centre{kCx, kCy};
    float rx = 50, ry = 38;
    P eyes[2];
    float bulb = 22;  // radius of the eye bulbs on top of the head
    P mouth;          // centre of the mouth line
    float mouthHalf = 24;
    P cheeks[2];
    P top() const { return {centre.x, centre.y - ry}; }
    /// The top of the head between the eye bulbs, where hats sit.
    P crown() const { return {centre.x, eyes[0].y - bulb}; }
};

Frame frameOf(const Pose& p);

// The frog's own layers; frogSvg decides their order and where the accessories go between them.
/// The far legs first so the near ones overlap them.
void legs(SvgWriter& svg, const Pose& p, const Ink& ink);
/// The arms hanging from behind the body (`behind`) or those in front of it.
void arms(SvgWriter& svg, const Pose& p, const Ink& ink, bool behind);
/// The head-and-body in one: a round body, the eye bulbs on top, puffed cheeks when asked.
void body(SvgWriter& svg, const Pose& p, const Frame& f, const Ink& ink);
void belly(SvgWriter& svg, const Frame& f, const Ink& ink);
void eyes(SvgWriter& svg, const Pose& p, const Frame& f, const Ink& ink);
void mouth(SvgWriter& svg, const Pose& p, const Frame& f, const Ink& ink);

}  // namespace lh::frogart
