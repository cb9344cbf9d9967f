#pragma once

#include "platform/assets/DataAsset.h"

namespace lh {

class Picture;

/// The seven sprites of one frog skin.
class PlayerSpriteTemplate : public DataAsset {
public:
    const Picture* idle = nullptr;
    const Picture* jump = nullptr;
    const Picture* fall = nullptr;
    const Picture* fallOhno = nullptr;
    const Picture* succesful = nullptr;
    const Picture* defaultIdle = nullptr;
    const Picture* idleOhno = nullptr;
};

}  // namespace lh
