/*
 * Blends points and rotations, and moves an object's transform with such blends frame by frame.
 * The routines share one scheme: add the frame time to a timer, fetch the transform again because
 * the object may have gone during the wait, blend from its current pose by the timer, then wait
 * for the frame's end.
 */
#include "toolkit/camera_mover.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace TarquellUtility {

eng::Vec3 Bezier::EvaluateQuadratic(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c, float t) {
    t = std::clamp(t, 0.f, 1.f);
    const eng::Vec3 p = a + (b - a) * t;
    const eng::Vec3 q = b + (c - b) * t;
    return p + (q - p) * t;
}

eng::Vec3 Bezier::EvaluateCubic(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c, const eng::Vec3& d,
                                float t) {
    const eng::Vec3 p = EvaluateQuadratic(a, b, c, t);
    const eng::Vec3 q = EvaluateQuadratic(b, c, d, t);
    // The calls above clamp their own copies of t; this last blend needs it clamped too.
    t = std::clamp(t, 0.f, 1.f);
    return p + (q - p) * t;
}

eng::Quat NlerpShortest(const eng::Quat& a, const eng::Quat& b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    // q and -q are the same rotation; a negative dot means blending towards b as given would go
    // the long way round.
    eng::Quat to = glm::dot(a, b) < 0 ? -b : b;
    eng::Quat q(a.w + (to.w - a.w) * t, a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t, a.z + (to.z - a.z) * t);
    return glm::normalize(q);
}

void CameraManager::Awake() {
    if (!GetComponent<eng::Camera>())
        eng::log::Error("CameraManager on '" + gameObject().name() + "' needs a Camera on the same object");
}

eng::Routine CameraManager::ChangePositionRotationInTime(eng::Vec3 nextPos, eng::Quat nextRot, float /*totalTime*/,
                                                         eng::Vec3 direction) {
    eng::Ref<eng::Transform> t(&transform());
    float timer = 0;
    const float D = glm::length(nextPos - t->position());
    // Fixed before the first move: direction (0, 3, 0) over 2.828 units gives the point (0, 6, 0).
    const eng::Vec3 newPoint = direction * (D / 1.4142135f);
    while (timer < 1.f) {
        timer += eng::Time::deltaTime();
        eng::Transform* tr = t.get();
        if (!tr) co_return;
        tr->SetPosition(Bezier::EvaluateQuadratic(tr->position(), newPoint, nextPos, timer));
        tr->SetRotation(NlerpShortest(tr->rotation(), nextRot, timer));
        co_await eng::WaitEndOfFrame{};
    }
}

eng::Routine CameraManager::ChangePositionInTime(eng::Vec3 nextPos, float /*totalTime*/) {
    eng::Ref<eng::Transform> t(&transform());
    float timer = 0;
    do {
        timer += eng::Time::deltaTime();
        eng::Transform* tr = t.get();
        if (!tr) co_return;
        const eng::Vec3 current = tr->position();
        // From 0 to 1 with frames of 0.25 s the position goes 0.25, 0.625, 0.90625, 1, since each
        // fraction applies to what is left.
        tr->SetPosition(current + (nextPos - current) * std::clamp(timer, 0.f, 1.f));
        co_await eng::WaitEndOfFrame{};
    } while (timer < 1.f);
}

eng::Routine CameraManager::ChangeRotationInTime(eng::Quat nextRot, float /*totalTime*/) {
    eng::Ref<eng::Transform> t(&transform());
    float timer = 0;
    do {
        timer += eng::Time::deltaTime();
        eng::Transform* tr = t.get();
        if (!tr) co_return;
        tr->SetRotation(NlerpShortest(tr->rotation(), nextRot, timer));
        co_await eng::WaitEndOfFrame{};
    } while (timer < 1.f);
}

void CameraManager::SetCameraPositionAndRotation(const eng::Vec3& pos, const eng::Quat& rot) {
    transform().SetPosition(pos);
    transform().SetRotation(rot);
}

}  // namespace TarquellUtility
