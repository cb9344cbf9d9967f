#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class SnailoLogic;

/// An invisible turn marker on a snail's path: when its snail reaches it, the snail goes on in
/// the marker's direction. Nothing else that passes through it counts, the frog included.
class SnailTrigger : public Behaviour {
public:
    /// Stored as a 32-bit int in data; the same four directions as the snail's, in another
    /// order, so the two are matched by name.
    enum class dir : int32_t { up, down, left, right };

    /// The snail's behaviour to redirect.
    Ref<SnailoLogic> snailCode;
    /// The snail entity the marker waits for.
    EntityRef snail;
    dir setDir = dir::up;

    void onEnable() override;
    void onTriggerEnter(Collider& other) override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("snailCode", &SnailTrigger::snailCode)
            .field("snail", &SnailTrigger::snail)
            .field("setDir", &SnailTrigger::setDir);
    }
};

template <class E>
struct EnumNames;
template <>
struct EnumNames<SnailTrigger::dir> {
    static const std::vector<std::string>& names();  // "up", "down", "left", "right"
};

}  // namespace lh
