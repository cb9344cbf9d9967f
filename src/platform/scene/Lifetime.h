#pragma once

#include "platform/scene/Behaviour.h"

namespace lh {

/// Removes its entity a number of seconds after it first runs: effects that have played out
/// must not pile up over a long run.
class Lifetime : public Behaviour {
public:
    float seconds = 1;
    void start() override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("seconds", &Lifetime::seconds);
    }
};

}  // namespace lh
