/*
 * Records plays and stops twice over: as a bounded list of recent events and as totals per name
 * that trimming the list does not touch. Only clearEvents resets both.
 */
#include "platform/audio/AudioEventLog.h"

namespace lh {

void AudioEventLog::clearEvents() {
    events_.clear();
    byName_.clear();
}

int AudioEventLog::playCount(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? 0 : it->second.plays;
}

int AudioEventLog::stopCount(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? 0 : it->second.stops;
}

const AudioEvent* AudioEventLog::lastPlay(std::string_view name) const {
    auto it = byName_.find(name);
    // A name that was only ever stopped has an entry too, whose `lastPlay` is still the default
    // event, so the count decides.
    return it == byName_.end() || it->second.plays == 0 ? nullptr : &it->second.lastPlay;
}

std::vector<std::string> AudioEventLog::playedNames() const {
    std::vector<std::string> out;
    for (const AudioEvent& e : events_)
        if (e.kind == AudioEvent::Kind::Play) out.push_back(e.name);
    return out;
}

void AudioEventLog::record(AudioEvent::Kind kind, std::string name, float pitch, uint64_t frame) {
    auto it = byName_.find(name);
    if (it == byName_.end()) it = byName_.emplace(name, Counts{}).first;
    Counts& counts = it->second;
    if (kind == AudioEvent::Kind::Play) {
        ++counts.plays;
        counts.lastPlay = {kind, name, pitch, frame};
    } else {
        ++counts.stops;
    }
    // Dropping the older half at once keeps the cost per event constant.
    if (events_.size() >= 2 * kRecentEvents)
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(kRecentEvents));
    // Trimming came first: at 8192 events the oldest 4096 go and this one makes 4097. `name` is
    // moved only here, after its last other use.
    events_.push_back({kind, std::move(name), pitch, frame});
}

}  // namespace lh
