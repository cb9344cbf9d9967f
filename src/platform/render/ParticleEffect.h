#pragma once
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace lh {

class Picture;
class Random;

/// A burst or a stream of small pictures (splashes, dust, sparkles), described in data.
/// Ranges are [min, max]; every particle draws its own value from the shared random source.
class ParticleEffect : public Component {
public:
    /// Particles emitted at once when a cycle starts.
    int burstCount = 0;
    /// Particles per second while emitting.
    float rate = 10;
    /// Length of one emission cycle in seconds.
    float duration = 1;
    /// Starts a new cycle (and a new burst) when one ends, until stopped.
    bool loop = false;
    Vec2 lifetime{0.5f, 1.0f};
    /// Start speed, world units per second.
    Vec2 speed{1, 2};
    /// Start direction in degrees, 0 right, 90 up, turned with the entity.
    Vec2 angle{0, 360};
    /// Downward acceleration, world units per second squared.
    float gravity = 0;
    /// Diameter in world units at birth and at death.
    Vec2 sizeOverLife{0.2f, 0.2f};
    Color startColor = Color::white();
    Color endColor = Color::white().withAlpha(0);
    /// Drawn for each particle; a soft disc when none.
    const Picture* picture = nullptr;
    bool playOnAwake = true;
    /// Particles stay where they were born when the entity moves; otherwise they move with it.
    bool worldSpace = true;
    std::string sortingLayer = "Default";
    const std::string* sortingLayerName() const override { return &sortingLayer; }
    int order = 0;
    /// Oldest particles make room beyond this many.
    int maxParticles = 500;

    struct Particle {
        Vec2 position;  // world, or relative to the entity when not in world space
        Vec2 velocity;
        float age = 0;
        float lifetime = 1;
        float z = 0;
    };

    /// Starts emitting from the beginning of a cycle; the burst comes with the next update.
    void play();
    /// Stops emitting; particles already out live on.
    void stop();
    /// Removes every particle.
    void clear() { particles_.clear(); }
    /// Emitting, or a finished one-shot whose particles are still alive; false once stopped.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }

    /// Advances the simulation by `dt` seconds (advanceAnimation does this every frame).
    void simulate(float dt, Random& random);

    /// The world position of a particle, its diameter and colour now (opacity included).
    Vec3 particleWorldPosition(const Particle& p) const;
    float particleSize(const Particle& p) const;
    Color particleColor(const Particle& p) const;

    void onEnable() override;

private:
    void emit(int count, Random& random);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool burstPending_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("burstCount", &ParticleEffect::burstCount)
            .field("rate", &ParticleEffect::rate)
            .field("duration", &ParticleEffect::duration)
            .field("loop", &ParticleEffect::loop)
            .field("lifetime", &ParticleEffect::lifetime)
            .field("speed", &ParticleEffect::speed)
            .field("angle", &ParticleEffect::angle)
            .field("gravity", &ParticleEffect::gravity)
            .field("sizeOverLife", &ParticleEffect::sizeOverLife)
            .field("startColor", &ParticleEffect::startColor)
            .field("endColor", &ParticleEffect::endColor)
            .field("picture", &ParticleEffect::picture)
            .field("playOnAwake", &ParticleEffect::playOnAwake)
            .field("worldSpace", &ParticleEffect::worldSpace)
            .field("sortingLayer", &ParticleEffect::sortingLayer)
            .field("order", &ParticleEffect::order)
            .field("maxParticles", &ParticleEffect::maxParticles);
    }
};

}  // namespace lh
