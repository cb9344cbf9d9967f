#pragma once
#include "platform/scene/Behaviour.h"

namespace lh {

/// A repeating backdrop that lies far behind the course: as the camera travels, its picture
/// slides by only part of the way, so it reads as distant and never as a place to land. It
/// drives its own sprite's texture offset from the camera's x, so pieces of one layer in
/// neighbouring chunks stay one picture.
class Parallax : public Behaviour {
public:
    /// 0: the picture moves with the course; 1: it stays with the camera, infinitely far.
    float depth = 0.5f;
    /// A slow slide of its own besides, in picture widths per second (clouds, hills in a breeze).
    float drift = 0;

    void lateUpdate() override;

    /// The texture offset (in widths of the picture, within [0, 1)) that keeps a picture `tile`
    /// units wide at `depth` for a camera at `cameraX`. A sprite that rides on the camera
    /// (`worldTiles` off) and one laid in the world (`worldTiles` on) need opposite shifts.
    static float offsetFor(double cameraX, float tile, float depth, bool worldTiles);

private:
    float drifted_ = 0;  // kept within one width

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("depth", &Parallax::depth).field("drift", &Parallax::drift);
    }
};

}  // namespace lh
