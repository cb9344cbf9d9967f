#include "platform/audio/AudioEventLog.h"

#include <algorithm>

namespace lh {

int AudioEventLog::playCount(std::string_view name) const {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const AudioEvent& e) {
        return e.kind == AudioEvent::Kind::Play && e.name == name;
    }));
}

int AudioEventLog::stopCount(std::string_view name) const {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const AudioEvent& e) {
        return e.kind == AudioEvent::Kind::Stop && e.name == name;
    }));
}

const AudioEvent* AudioEventLog::lastPlay(std::string_view name) const {
    for (auto it = events_.rbegin(); it != events_.rend(); ++it)
        if (it->kind == AudioEvent::Kind::Play && it->name == name) return &*it;
    return nullptr;
}

std::vector<std::string> AudioEventLog::playedNames() const {
    std::vector<std::string> out;
    for (const AudioEvent& e : events_)
        if (e.kind == AudioEvent::Kind::Play) out.push_back(e.name);
    return out;
}

void AudioEventLog::record(AudioEvent::Kind kind, std::string name, float pitch, uint64_t frame) {
    events_.push_back({kind, std::move(name), pitch, frame});
}

}  // namespace lh
