/*
 * Holds the pictures of one skin as plain pointers, null until set, and names each by key to a
 * field visitor.
 */
#pragma once

#include "platform/assets/DataAsset.h"

namespace lh {

class Picture;

/// The seven sprites of one frog skin.
class PlayerSpriteTemplate : public DataAsset {
public:
    // The order counts: GhostSample stores a sprite as its place here, idle 0 to idleOhno 6, and 7
    // means no frog; reordering would change what stored ghosts wear.
    const Picture* idle = nullptr;
    const Picture* jump = nullptr;
    const Picture* fall = nullptr;
    const Picture* fallOhno = nullptr;
    const Picture* succesful = nullptr;
    const Picture* defaultIdle = nullptr;
    const Picture* idleOhno = nullptr;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        // Keys are separate strings, so renaming a member need not change the data.
        f.field("idle", &PlayerSpriteTemplate::idle)
            .field("jump", &PlayerSpriteTemplate::jump)
            .field("fall", &PlayerSpriteTemplate::fall)
            .field("fallOhno", &PlayerSpriteTemplate::fallOhno)
            .field("succesful", &PlayerSpriteTemplate::succesful)
            .field("defaultIdle", &PlayerSpriteTemplate::defaultIdle)
            .field("idleOhno", &PlayerSpriteTemplate::idleOhno);
    }
};

}  // namespace lh
