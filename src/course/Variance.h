#pragma once
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

/// Sometimes switches on one extra obstacle of a chunk: each time its entity becomes active it
/// rolls, and in the next frame a good roll switches on one of the prepared obstacles, chosen
/// at random. Never more than one, and no roll once one is on.
class Variance : public Behaviour {
public:
    /// The optional obstacles, inactive in the template.
    std::vector<EntityRef> obstacles;
    /// The roll, in [0, maxReq).
    int i = 0;
    /// An obstacle has been switched on.
    bool isEnabled = false;
    /// The lowest roll that switches an obstacle on.
    int req = 90;
    int maxReq = 100;

    void onEnable() override;
    void update() override;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("obstacles", &Variance::obstacles)
            .field("i", &Variance::i)
            .field("isEnabled", &Variance::isEnabled)
            .field("req", &Variance::req)
            .field("maxReq", &Variance::maxReq);
    }
};

}  // namespace lh
