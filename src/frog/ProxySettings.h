#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class AnchorBehavior;

/// Marks the proxy point of an anchor; it has no behaviour of its own.
class ProxySettings : public Behaviour {
public:
    /// The anchor whose proxy point this is.
    Ref<AnchorBehavior> anc;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("anc", &ProxySettings::anc);
    }
};

}  // namespace lh
