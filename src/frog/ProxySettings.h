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
};

}  // namespace lh
