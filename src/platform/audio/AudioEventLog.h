#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

/// One play or stop as the game asked for it. `name` is the name of the voice's clip.
struct AudioEvent {
    enum class Kind { Play, Stop };
    Kind kind = Kind::Play;
    std::string name;
    float pitch = 1;  ///< the voice's pitch when it was played (stops carry it too)
    uint64_t frame = 0;
    friend bool operator==(const AudioEvent&, const AudioEvent&) = default;
};

/// The sounds the game made, in call order, so tests can assert on them.
class AudioEventLog {
public:
    const std::vector<AudioEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

    int playCount(std::string_view name) const;
    int stopCount(std::string_view name) const;
    /// The most recent play of `name`, or null.
    const AudioEvent* lastPlay(std::string_view name) const;
    /// Names of the plays in order (handy for comparing a whole sequence at once).
    std::vector<std::string> playedNames() const;

    void record(AudioEvent::Kind kind, std::string name, float pitch, uint64_t frame);

private:
    std::vector<AudioEvent> events_;
};

}  // namespace lh
