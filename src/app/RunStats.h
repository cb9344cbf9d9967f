#pragma once
#include <cstdint>

#include "platform/scene/Handle.h"

namespace lh {

class Engine;
class Report;

/// Counts what a run did, for the report: launches the frog rode and flights that ended.
class RunStats {
public:
    void observe(Engine& engine);
    void addTo(Report& report) const;

    int64_t jumps = 0;
    int64_t landings = 0;

private:
    bool flying_ = false;
};

}  // namespace lh
