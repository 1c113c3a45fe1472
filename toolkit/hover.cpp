/*
 * Bobs an object by chaining four legs without end: up, back, down, back. Each leg keeps its own
 * count of the distance covered or still to go and adds small vertical steps to the object's
 * position, one per frame. No leg knows the rest height, so the object comes back to it only
 * because every leg's steps add up to the same distance.
 */
#include "toolkit/hover.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/services/random.h"

namespace TarquellUtility::UtilityMovement::Hover {

float UtilityHover::RandomMultiplier(float minMultiplier, float maxMultiplier) {
    return eng::Random::Range(minMultiplier, maxMultiplier);
}

// A leg away from the rest height: `sign` +1 up, -1 down; `timer` counts the
// distance covered.
eng::Routine UtilityHover::Away(eng::Ref<eng::GameObject> _object, float distance, float speed,
                                float slowMultiplierInTime, float sign) {
    float timer = 0;
    while (timer < distance) {
        // The pace falls as the leg goes on: with distance 0.05 and slowMultiplierInTime 4 the
        // middle factor drops from 1 towards 0.8.
        const float step = RandomMultiplier(0, 1) * (1 - timer * slowMultiplierInTime) * (eng::Time::deltaTime() * speed);
        const float before = timer;
        timer += step;
        // Trims the last step so the leg covers distance and no more: at 13.8 of 14 a step of 0.5
        // moves only 0.2.
        const float move = timer > distance ? distance - before : step;
        eng::GameObject* go = _object.get();
        if (!go) co_return;
        go->transform().SetPosition(go->transform().position() + eng::Vec3{0, sign * move, 0});
        co_await eng::WaitEndOfFrame{};
    }
}

eng::Routine UtilityHover::GoToUpInTime(eng::Ref<eng::GameObject> _object, float distance, float speed,
                                        float slowMultiplierInTime) {
    co_await Away(_object, distance, speed, slowMultiplierInTime, +1.f);
}

eng::Routine UtilityHover::GoToDownInTime(eng::Ref<eng::GameObject> _object, float distance, float speed,
                                          float slowMultiplierInTime) {
    co_await Away(_object, distance, speed, slowMultiplierInTime, -1.f);
}

eng::Routine UtilityHover::GoToZero(eng::Ref<eng::GameObject> _object, float distance, float speed,
                                    float slowMultiplierInTime, bool toDown) {
    // Counting down makes the slowing factor strongest at the turning point, so the way back
    // starts slowly and speeds up, mirroring the way out.
    float timer = distance;  // the distance still to go
    while (timer > 0) {
        const float step = RandomMultiplier(0, 1) * (1 - timer * slowMultiplierInTime) * (eng::Time::deltaTime() * speed);
        const float before = timer;
        timer -= step;
        // The last step is cut to what was left, 0.1 for a step of 0.3, or the centre would drift
        // with each cycle.
        const float move = timer < 0 ? before : step;
        eng::GameObject* go = _object.get();
        if (!go) co_return;
        go->transform().SetPosition(go->transform().position() + eng::Vec3{0, toDown ? -move : move, 0});
        co_await eng::WaitEndOfFrame{};
    }
}

eng::Routine UtilityHover::Hover(eng::Ref<eng::GameObject> _object, float distance, float speed,
                                 float slowMultiplierInTime) {
    // Written as a negated comparison so that NaN is refused as well.
    if (!(distance > 0) || !(speed > 0)) {
        // Legs of no length would end at once and the cycle would spin within one frame.
        eng::log::Error("UtilityHover.Hover: distance and speed must be greater than 0 (got " +
                        std::to_string(distance) + ", " + std::to_string(speed) + ")");
        co_return;
    }
    for (;;) {
        // Once the object is gone each leg returns without waiting for a frame, so without this
        // test the loop would never give control back.
        if (!_object.get()) co_return;
        co_await GoToUpInTime(_object, distance, speed, slowMultiplierInTime);
        co_await GoToZero(_object, distance, speed, slowMultiplierInTime, true);
        co_await GoToDownInTime(_object, distance, speed, slowMultiplierInTime);
        co_await GoToZero(_object, distance, speed, slowMultiplierInTime, false);
    }
}

}  // namespace TarquellUtility::UtilityMovement::Hover
