/*
 * Keeps a list of live particles and a clock for the emission cycle. Playing only arms the flags
 * and counters; the next simulation step moves and removes old particles, then emits the burst and
 * the stream. The list stays in order of birth, which lets emission drop the oldest from the front
 * when it is full.
 */
#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"
#include "platform/scene/Entity.h"

namespace lh {

void ParticleEffect::onEnable() {
    if (playOnAwake) play();
}

void ParticleEffect::play() {
    playing_ = true;
    emitting_ = true;
    burstPending_ = true;
    cycleTime_ = 0;
    // Particles from an earlier run are kept; only the emission state starts over.
    emitCarry_ = 0;
}

void ParticleEffect::stop() {
    playing_ = false;
    emitting_ = false;
    burstPending_ = false;
}

void ParticleEffect::emit(int count, Random& random) {
    if (count <= 0 || maxParticles <= 0) return;
    const Entity& e = entity();
    const Vec3 origin = e.position();
    const float turn = e.rotation();
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(particles_.size()) >= maxParticles) particles_.erase(particles_.begin());
        Particle p;
        // The floor keeps the age / lifetime divisions for size and colour away from zero.
        p.lifetime = std::max(1e-3f, random.range(lifetime.x, lifetime.y));
        float a = degToRad(random.range(angle.x, angle.y) + turn);
        float s = random.range(speed.x, speed.y);
        p.velocity = {std::cos(a) * s, std::sin(a) * s};
        p.position = worldSpace ? origin.xy() : Vec2{};
        p.z = origin.z;
        particles_.push_back(p);
    }
}

void ParticleEffect::simulate(float dt, Random& random) {
    // Age and move what is out first, so a particle born this step starts where it was born.
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    // remove_if keeps the survivors in order, so the front stays the oldest.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());

    if (emitting_) {
        if (burstPending_) {
            burstPending_ = false;
            emit(burstCount, random);
        }
        float cycle = std::max(duration, 1e-3f);
        float remaining = dt;
        // Splits the step at cycle ends. With duration 1, cycleTime_ 0.9 and dt 0.25, a looping
        // effect streams for 0.1 s, bursts, then streams for 0.15 s.
        while (remaining > 0 && emitting_) {
            float step = std::min(remaining, cycle - cycleTime_);
            // Carries fractions between steps: at rate 10 and dt 0.016 each step adds 0.16, so the
            // first particle comes on the seventh step and about 0.12 stays.
            emitCarry_ += rate * step;
            int n = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(n);
            emit(n, random);
            cycleTime_ += step;
            remaining -= step;
            // The tolerance absorbs rounding in the summed steps.
            if (cycleTime_ >= cycle - 1e-6f) {
                if (loop) {
                    cycleTime_ = 0;
                    emit(burstCount, random);
                } else {
                    emitting_ = false;
                }
            }
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

Vec3 ParticleEffect::particleWorldPosition(const Particle& p) const {
    // Outside world space the stored z is ignored and the entity's current one used.
    if (worldSpace) return {p.position.x, p.position.y, p.z};
    Vec3 o = entity().position();
    return {o.x + p.position.x, o.y + p.position.y, o.z};
}

float ParticleEffect::particleSize(const Particle& p) const {
    return lerp(sizeOverLife.x, sizeOverLife.y, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

Color ParticleEffect::particleColor(const Particle& p) const {
    Color c = lerp(startColor, endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
    c.a *= entity().effectiveOpacity();
    return c;
}

}  // namespace lh
