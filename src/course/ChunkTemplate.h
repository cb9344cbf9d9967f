#pragma once
#include <vector>

#include "platform/assets/DataAsset.h"

namespace lh {

class EntityTemplate;

/// One difficulty stage of the course: the chunks the spawner draws from while the stage is in
/// force. Loaded from assets/data/...json with "type": "ChunkTemplate".
class ChunkTemplate : public DataAsset {
public:
    /// The chunks of the stage, drawn from with equal chances.
    std::vector<const EntityTemplate*> Chunks;

    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("Chunks", &ChunkTemplate::Chunks);
    }
};

}  // namespace lh
