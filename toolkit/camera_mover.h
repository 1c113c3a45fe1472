// Glides the camera's object to a new pose over about one second (whatever
// `totalTime` says: each routine's timer runs from 0 to 1 in frame seconds),
// and Bézier curves. Each step moves from where the object is now by a
// growing fraction, and the step whose timer reaches 1 lands exactly on the
// target. The routines are started by the caller on one of its components.
//
//   StartRoutine(cam->ChangePositionRotationInTime(playPos, playRot, 1, {0, 3, 0}));
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace TarquellUtility {

class Bezier {
  public:
    // The point at t (clamped to 0..1) of the curve from a to c bent towards b.
    static eng::Vec3 EvaluateQuadratic(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c, float t);
    // From a to d with control points b and c.
    static eng::Vec3 EvaluateCubic(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c, const eng::Vec3& d,
                                   float t);
};

// On an object with a Camera (an error line at creation without one).
class CameraManager : public eng::Component {
  public:
    void Awake() override;

    // Along the quadratic curve whose control point is direction x (distance / sqrt 2),
    // a point in world space (not offset from the start), turning to nextRot meanwhile.
    eng::Routine ChangePositionRotationInTime(eng::Vec3 nextPos, eng::Quat nextRot, float totalTime,
                                              eng::Vec3 direction);
    eng::Routine ChangePositionInTime(eng::Vec3 nextPos, float totalTime);
    eng::Routine ChangeRotationInTime(eng::Quat nextRot, float totalTime);
    void SetCameraPositionAndRotation(const eng::Vec3& pos, const eng::Quat& rot);
};

// Normalised linear interpolation the short way round (t clamped to 0..1).
eng::Quat NlerpShortest(const eng::Quat& a, const eng::Quat& b, float t);

}  // namespace TarquellUtility
