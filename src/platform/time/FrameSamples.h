#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lh {

/// Frame durations of a whole run in bounded memory. Every frame is kept until `capacity`
/// frames have run; from then on every second kept frame is dropped and only every second new
/// one is kept, and so on, so the samples stay evenly spread over the whole run (its first and
/// last tenth included) however long it lasts.
class FrameSamples {
public:
    explicit FrameSamples(size_t capacity = 1 << 18) : capacity_(capacity < 2 ? 2 : capacity) {}

    void add(float millis) {
        if (seen_++ % stride_ != 0) return;
        if (samples_.size() == capacity_) {
            size_t kept = 0;
            for (size_t i = 0; i < samples_.size(); i += 2) samples_[kept++] = samples_[i];
            samples_.resize(kept);
            stride_ *= 2;
            // The frame just added is at an even multiple of the old stride only if it is at
            // a multiple of the new one.
            if ((seen_ - 1) % stride_ != 0) return;
        }
        samples_.push_back(millis);
    }

    /// The kept durations in run order, milliseconds; one per `stride()` frames.
    const std::vector<float>& samples() const { return samples_; }
    uint64_t stride() const { return stride_; }
    uint64_t framesSeen() const { return seen_; }

private:
    size_t capacity_;
    uint64_t stride_ = 1;
    uint64_t seen_ = 0;
    std::vector<float> samples_;
};

}  // namespace lh
