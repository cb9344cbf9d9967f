#include "course/TimeOfDay.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "course/BrainScript.h"
#include "course/CoursePlace.h"
#include "frog/PlayerScript.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"

namespace lh {

namespace {

// One lap of the light after the castle, by how far round it is. The castle is reached in the
// afternoon; the lap then holds dusk, a long night, dawn and a stretch of plain day, and the
// light between two keys is mixed in proportion, so it never changes at a line.
struct Key {
    float at;
    TimeOfDay::Light light;
};
constexpr Color kClear{1, 1, 1, 0};
constexpr Color kWhite{1, 1, 1, 1};
constexpr TimeOfDay::Light kAfternoon{{1.00f, 0.80f, 0.50f, 0.08f}, 0.0f, 0.15f, {1.00f, 0.96f, 0.90f, 1}};
constexpr TimeOfDay::Light kDusk{{0.95f, 0.50f, 0.35f, 0.18f}, 0.1f, 1.0f, {0.90f, 0.72f, 0.70f, 1}};
constexpr TimeOfDay::Light kNight{{0.07f, 0.10f, 0.26f, 0.55f}, 1.0f, 0.0f, {0.42f, 0.48f, 0.66f, 1}};
constexpr TimeOfDay::Light kDawn{{0.95f, 0.65f, 0.75f, 0.15f}, 0.15f, 0.8f, {0.88f, 0.78f, 0.86f, 1}};
constexpr TimeOfDay::Light kDay{kClear, 0.0f, 0.0f, kWhite};
constexpr Key kLap[] = {
    {0.00f, kAfternoon}, {0.12f, kDusk}, {0.25f, kNight}, {0.55f, kNight},
    {0.68f, kDawn},      {0.80f, kDay},  {0.92f, kDay},   {1.00f, kAfternoon},
};
constexpr float kPhaseSteps = 512;
// Fireflies come out once the night is this far on, and go at dawn.
constexpr float kFirefliesFrom = 0.6f;

TimeOfDay::Light mix(const TimeOfDay::Light& a, const TimeOfDay::Light& b, float t) {
    return {lerp(a.wash, b.wash, t), a.night + (b.night - a.night) * t, a.dusk + (b.dusk - a.dusk) * t,
            lerp(a.waterTint, b.waterTint, t)};
}

void tint(const EntityRef& ref, Color c) {
    if (Entity* e = ref.get())
        if (auto* s = e->get<Sprite>()) s->color = c;
}

}  // namespace

TimeOfDay::Light TimeOfDay::daylight() {
    return kDay;
}

TimeOfDay::Light TimeOfDay::lightAt(float phase) {
    phase = std::clamp(phase, 0.0f, 1.0f);
    for (size_t i = 1; i < std::size(kLap); ++i) {
        const Key& a = kLap[i - 1];
        const Key& b = kLap[i];
        if (phase <= b.at) return mix(a.light, b.light, b.at > a.at ? (phase - a.at) / (b.at - a.at) : 1.0f);
    }
    return kLap[std::size(kLap) - 1].light;
}

void TimeOfDay::start() {
    show(daylight());
}

void TimeOfDay::lateUpdate() {
    const BrainScript* brain = scene().find<BrainScript>();
    const PlayerScript* player = scene().find<PlayerScript>();
    // While the frog is dead the light stays as it was.
    if (!brain || !player) return;
    const CoursePlace place = CoursePlace::at(*brain, player->entity().position().x);
    // The hour moves on in steps of a 512th of a lap (a twentieth of a chunk): each too small to
    // see, and a flight re-tints a few times rather than every frame.
    const float phase = std::floor(place.lapPhase * kPhaseSteps) / kPhaseSteps;
    const Light light = place.lap > 0 ? lightAt(phase) : daylight();
    if (light == shown_ && brain->chunks_spawned == shownChunks_) return;
    show(light);
    shown_ = light;
    shownChunks_ = brain->chunks_spawned;
}

void TimeOfDay::show(const Light& light) {
    tint(veil, light.wash);
    tint(duskSky, Color::white().withAlpha(light.dusk));
    tint(nightSky, Color::white().withAlpha(light.night));
    tint(moon, Color::white().withAlpha(light.night));
    if (Entity* swarm = fireflies.get()) {
        const bool on = light.night >= kFirefliesFrom;
        if (on != fliesOn_) {
            // A swarm is one stream or several spread over the view.
            for (Entity* e : swarm->children())
                if (auto* p = e->get<ParticleEffect>()) on ? p->play() : p->stop();
            if (auto* p = swarm->get<ParticleEffect>()) on ? p->play() : p->stop();
        }
        fliesOn_ = on;
    }
    // Chunks ahead are placed in full light: every frame each chunk's water takes the light.
    for (Entity* chunk : scene().findAllWithTag("Chunk"))
        if (Entity* w = chunk->child(water))
            if (auto* s = w->get<Sprite>()) s->color = light.waterTint;
}

}  // namespace lh
