#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lh {

/// Frame durations of a whole run in bounded memory. Every frame is kept until `capacity`
/// frames have run; from then on the run is cut into windows of `stride()` frames, one frame
/// drawn at random from each, and when the buffer fills, neighbouring windows are merged by
/// keeping one of their two samples at random. So the samples stay evenly spread over the whole
/// run (its first and last tenth included) however long it lasts.
///
/// The frame kept is drawn, not taken at a fixed place in its window: frame costs have periods
/// of their own (five physics steps in six frames at 60 Hz), and every `stride()`-th frame would
/// keep only some phases of them. A pause or a slow frame shifts that phase, and the medians
/// before and after it would differ by the share of frames that have no step.
class FrameSamples {
public:
    explicit FrameSamples(size_t capacity = 1 << 18) : capacity_(capacity < 2 ? 2 : capacity & ~size_t{1}) {}

    void add(float millis) {
        const uint64_t frame = seen_++;
        if (frame != nextKept_) return;
        if (samples_.size() == capacity_) {
            // Window `capacity_` has begun; it is the first half of merged window `capacity_ / 2`.
            for (size_t i = 0; i < capacity_ / 2; ++i) samples_[i] = samples_[2 * i + draw(2)];
            samples_.resize(capacity_ / 2);
            const uint64_t merged = frame - frame % (2 * stride_);
            stride_ *= 2;
            if (draw(2) == 1) {
                // The merged window's sample comes from its second half.
                nextKept_ = merged + stride_ / 2 + draw(stride_ / 2);
                return;
            }
        }
        samples_.push_back(millis);
        const uint64_t nextWindow = frame - frame % stride_ + stride_;
        nextKept_ = nextWindow + draw(stride_);
    }

    /// The kept durations in run order, milliseconds; one from each window of `stride()` frames.
    const std::vector<float>& samples() const { return samples_; }
    uint64_t stride() const { return stride_; }
    uint64_t framesSeen() const { return seen_; }

private:
    /// A number below `n`, from a generator of the samples' own: the game's random source is
    /// part of play and must not be drawn from by a measurement.
    uint64_t draw(uint64_t n) {
        if (n <= 1) return 0;
        state_ += 0x9e3779b97f4a7c15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return (z ^ (z >> 31)) % n;
    }

    size_t capacity_;
    uint64_t stride_ = 1;
    uint64_t seen_ = 0;
    uint64_t nextKept_ = 0;
    uint64_t state_ = 0x1f2e3d4c5b6a7988ull;
    std::vector<float> samples_;
};

}  // namespace lh
