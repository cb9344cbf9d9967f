#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class EntityTemplate;
class Picture;

/// A spider on its thread, climbing up and dropping down between two points for ever, resting
/// at each end. It kills nothing itself (the kill area placed with it does); a touch of the
/// frog only makes it flinch in a puff for a moment, and it carries on climbing.
class SpiderScript : public Behaviour {
public:
    /// The spider's next move. Stored as a 32-bit int in data.
    enum class climb : int32_t { up, down, none };

private:
    /// The point the spider climbs up to.
    EntityRef start;
    /// The point the spider drops down to.
    EntityRef end;
    /// Where the thread hangs from; read by nothing here.
    EntityRef pivot;
    /// The spider's picture entity; read by nothing here.
    EntityRef spider;
    /// Rest at each end, seconds.
    float delay = 1;
    /// Duration of each move, seconds.
    float speed = 1;
    const Picture* idle = nullptr;
    /// The flinch shown after a touch of the frog.
    const Picture* hitSpd = nullptr;

public:
    /// `none` keeps the spider where it hangs.
    climb direction = climb::down;
    /// The puff made where the spider is touched.
    const EntityTemplate* poff = nullptr;

    /// Seconds after which the climb repeats: a move and a rest each way.
    float cycle() const { return 2 * (speed + delay); }

    void TweenDown();
    void TweenUp();
    /// The rest at an end, then the move `direction` names.
    Routine ChangeDirection();
    /// Back to the normal picture once the flinch is over.
    Routine ChangeDefault();

    void onEnable() override;
    void onTriggerEnter(Collider& other) override;

private:
    void climbTo(const EntityRef& point, climb next);
    void show(const Picture* picture);

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("start", &SpiderScript::start)
            .field("end", &SpiderScript::end)
            .field("pivot", &SpiderScript::pivot)
            .field("spider", &SpiderScript::spider)
            .field("delay", &SpiderScript::delay)
            .field("speed", &SpiderScript::speed)
            .field("idle", &SpiderScript::idle)
            .field("hitSpd", &SpiderScript::hitSpd)
            .field("direction", &SpiderScript::direction)
            .field("poff", &SpiderScript::poff);
    }
};

template <class E>
struct EnumNames;
template <>
struct EnumNames<SpiderScript::climb> {
    static const std::vector<std::string>& names();  // "up", "down", "none"
};

}  // namespace lh
