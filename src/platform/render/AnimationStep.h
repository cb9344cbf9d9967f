#pragma once

namespace lh {

class Random;
class Scene;

/// One frame's advance of everything that animates by itself: every active Animator, then
/// every active ParticleEffect, by `dt` seconds. Particles draw from `random`, the scene's
/// shared source, so that a seed replays the same run. The frame loop runs it after the
/// tweens and before lateUpdate, so that behaviours following an animated entity there see
/// where it is now.
void advanceAnimation(Scene& scene, float dt, Random& random);

}  // namespace lh
