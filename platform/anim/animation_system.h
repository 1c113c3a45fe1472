// Frame step 8: animators pose their skeletons, particle effects simulate.
//
// Only enabled components on active objects of `scene` take part, animators
// first, each kind in the order it became active. A component that throws is
// logged like any hook error ("AnimationStep of Animator on 'x' failed: ...").
#pragma once

namespace eng {
class Scene;
void AnimationStep(Scene& scene, float dt);
}  // namespace eng
