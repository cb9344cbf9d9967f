#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

/// A snail crawling at a constant speed in one of four directions, for ever. Turn markers in
/// its chunk change the direction; its picture faces left at 0° and turns a quarter per
/// direction, so a snail going round a block keeps its foot on the block.
class SnailoLogic : public Behaviour {
public:
    /// Stored as a 32-bit int in data.
    enum class snailDirection : int32_t { left, down, right, up };

    snailDirection dir = snailDirection::left;
    /// The entity that crawls and turns.
    EntityRef snail;
    /// World units per second.
    float speed = 2.5f;

    void RotateToLeft();
    void RotateToDown();
    void RotateToRight();
    void RotateToUp();

    void update() override;

private:
    void turnTo(snailDirection d);

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("dir", &SnailoLogic::dir).field("snail", &SnailoLogic::snail).field("speed", &SnailoLogic::speed);
    }
};

template <class E>
struct EnumNames;
template <>
struct EnumNames<SnailoLogic::snailDirection> {
    static const std::vector<std::string>& names();  // "left", "down", "right", "up"
};

}  // namespace lh
