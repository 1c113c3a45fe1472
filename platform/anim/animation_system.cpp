#include "platform/anim/animation_system.h"

namespace eng {
void AnimationStep(Scene&, float) {}
}  // namespace eng
