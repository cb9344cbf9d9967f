#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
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

/// The sounds the game made, so tests can assert on them. A headless run plays for hours, so
/// only the counts and each name's last play are kept for the whole run; the events themselves
/// are kept for the recent past only.
class AudioEventLog {
public:
    /// How many of the latest events events() holds at least.
    static constexpr size_t kRecentEvents = 4096;

    /// The latest events in call order: all of them, up to kRecentEvents.
    const std::vector<AudioEvent>& events() const { return events_; }
    void clearEvents();

    int playCount(std::string_view name) const;
    int stopCount(std::string_view name) const;
    /// The most recent play of `name`, or null.
    const AudioEvent* lastPlay(std::string_view name) const;
    /// Names of the plays among events(), in order (handy for comparing a whole sequence at once).
    std::vector<std::string> playedNames() const;

    void record(AudioEvent::Kind kind, std::string name, float pitch, uint64_t frame);

private:
    struct Counts {
        int plays = 0;
        int stops = 0;
        AudioEvent lastPlay;
    };
    std::vector<AudioEvent> events_;
    std::map<std::string, Counts, std::less<>> byName_;
};

}  // namespace lh
