// Frame step 8: animators pose their skeletons, particle effects simulate.
#pragma once

namespace eng {
class Scene;
void AnimationStep(Scene& scene, float dt);
}  // namespace eng
