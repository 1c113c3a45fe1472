// Inside the anim module: the animators and particle effects that are active
// and enabled, in the order they became so (AnimationStep walks these).
#pragma once

namespace eng {
class Animator;
class ParticleEffect;
namespace detail {
void TrackAnimator(Animator& a, bool active);
void TrackParticles(ParticleEffect& p, bool active);
}  // namespace detail
}  // namespace eng
