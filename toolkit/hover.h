// Endless bobbing about an object's resting height: up by `distance` and
// back, down by `distance` and back, again and again. Each leg's pace eases
// towards the turning points (1 - timer x slowMultiplierInTime, `timer` in
// world units) and every frame's step is scaled by a fresh random factor
// 0..1. Moves add to the current world position, so another mover shifts the
// centre of the motion. Keep distance x slowMultiplierInTime below 1, or the
// first leg never ends.
//
//   StartRoutine(UtilityHover::Hover(Ref<GameObject>(arrow), 0.05f, 0.2f, 4.f));
#pragma once

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
class GameObject;
}

namespace TarquellUtility::UtilityMovement::Hover {

class UtilityHover {
  public:
    // distance (world units, > 0), speed (units per second at the rest height,
    // > 0), slowMultiplierInTime (per unit, >= 0). Runs until stopped or its
    // object is gone.
    static eng::Routine Hover(eng::Ref<eng::GameObject> _object, float distance, float speed,
                              float slowMultiplierInTime);

  private:
    static eng::Routine GoToUpInTime(eng::Ref<eng::GameObject> _object, float distance, float speed,
                                     float slowMultiplierInTime);
    static eng::Routine GoToDownInTime(eng::Ref<eng::GameObject> _object, float distance, float speed,
                                       float slowMultiplierInTime);
    static eng::Routine GoToZero(eng::Ref<eng::GameObject> _object, float distance, float speed,
                                 float slowMultiplierInTime, bool toDown);
    static eng::Routine Away(eng::Ref<eng::GameObject> _object, float distance, float speed,
                             float slowMultiplierInTime, float sign);
    static float RandomMultiplier(float minMultiplier, float maxMultiplier);
};

}  // namespace TarquellUtility::UtilityMovement::Hover
