// Timed rotations: routines that turn an object a little each frame about its
// own (local) axes, and the Rotator component that starts one on its first
// frame. Each step rotates, then waits for the end of the frame; the first
// step runs at once when the routine starts, so the first frame holds two.
//
//   StartRoutine(UtilityRotation::RotateTheObject(lid, {0, 90, 0}, 2));  // 90 degrees in ~0.5 s
//
// Angles per step are not scaled by the frame time (except RotateTheObject):
// (0, 1, 0) x 1 turns 60 degrees a second at 60 fps. A routine ends when its
// object is gone.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
class GameObject;
}

namespace TarquellUtility {

class UtilityRotation {
  public:
    // direction x rotationSpeed degrees every step, without end.
    static eng::Routine RotateTheObjectForGood(eng::Ref<eng::GameObject> _object, eng::Vec3 direction,
                                               float rotationSpeed);
    // The same while a clock, advanced by frame time x timeSpeed before each
    // step, is below totalTime (0 or less: no step at all).
    static eng::Routine RotateTheObjectByTime(eng::Ref<eng::GameObject> _object, eng::Vec3 direction,
                                              float rotationSpeed, float timeSpeed, float totalTime);
    // Exactly totalRotation in all, frame time x rotationSpeed of it per step
    // (rotationSpeed: turns per second; 0 or less never ends).
    static eng::Routine RotateTheObject(eng::Ref<eng::GameObject> _object, eng::Vec3 totalRotation,
                                        float rotationSpeed);
};

// Spins its object from its first frame: for ever, or for rotationTime clock seconds.
// Operations for scene controls: "Start" (starts a further rotation, keeping
// only the newest handle) and "StopRotation".
class Rotator : public eng::Component {
  public:
    bool infiteRotation = false;
    eng::Vec3 direction{0, 0, 0};
    float rotationSpeed = 0;
    float timeSpeed = 0;
    float rotationTime = 0;

    void Start() override;
    // Stops the rotation started last; with none running (never started, or
    // stopped already) the platform logs an error and nothing else happens.
    void StopRotation();

    eng::RoutineHandle rotationCoroutine() const { return rotationCoroutine_; }

  private:
    eng::RoutineHandle rotationCoroutine_;
};

}  // namespace TarquellUtility
