/*
 * Turns objects by a small local rotation per pass, with three ways to decide when to stop: never,
 * when a scaled clock runs out, or when a total angle is reached. Each pass looks the object up
 * again after the wait and ends the routine if it is gone. The component picks one of the first
 * two and keeps its handle for stopping.
 */
#include "toolkit/rotation.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace TarquellUtility {

eng::Routine UtilityRotation::RotateTheObjectForGood(eng::Ref<eng::GameObject> _object, eng::Vec3 direction,
                                                     float rotationSpeed) {
    for (;;) {
        eng::GameObject* go = _object.get();
        if (!go) co_return;
        go->transform().Rotate(direction * rotationSpeed);
        co_await eng::WaitEndOfFrame{};
    }
}

eng::Routine UtilityRotation::RotateTheObjectByTime(eng::Ref<eng::GameObject> _object, eng::Vec3 direction,
                                                    float rotationSpeed, float timeSpeed, float totalTime) {
    float clock = 0;
    while (clock < totalTime) {
        // timeSpeed scales the clock, not the turn: with totalTime 1 and timeSpeed 2 at 60 fps
        // there are about 30 steps.
        clock += eng::Time::deltaTime() * timeSpeed;
        eng::GameObject* go = _object.get();
        if (!go) co_return;
        go->transform().Rotate(direction * rotationSpeed);
        co_await eng::WaitEndOfFrame{};
    }
}

eng::Routine UtilityRotation::RotateTheObject(eng::Ref<eng::GameObject> _object, eng::Vec3 totalRotation,
                                              float rotationSpeed) {
    float progress = 0;
    do {
        float fraction = eng::Time::deltaTime() * rotationSpeed;
        // Cuts the last step to the remainder: at progress 0.9 a fraction of 0.25 becomes 0.1, so
        // the parts add up to totalRotation.
        if (progress + fraction > 1.f) fraction = 1.f - progress;
        progress += fraction;
        eng::GameObject* go = _object.get();
        if (!go) co_return;
        go->transform().Rotate(totalRotation * fraction);
        co_await eng::WaitEndOfFrame{};
    } while (progress < 1.f);
}

void Rotator::Start() {
    eng::Ref<eng::GameObject> self(&gameObject());
    // The settings are passed by value, so changing a field affects only a rotation started
    // afterwards.
    rotationCoroutine_ =
        StartRoutine(infiteRotation
                         ? UtilityRotation::RotateTheObjectForGood(self, direction, rotationSpeed)
                         : UtilityRotation::RotateTheObjectByTime(self, direction, rotationSpeed, timeSpeed, rotationTime));
}

void Rotator::StopRotation() {
    StopRoutine(rotationCoroutine_);
    rotationCoroutine_ = {};
}

}  // namespace TarquellUtility
