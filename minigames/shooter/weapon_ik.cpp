/*
 * Aims a bone at a target and keeps a camera behind the player. Each LateUpdate fixes one softened
 * target point, then rotates the bone towards it in repeated corrections; with a reference missing
 * it leaves the pose alone. The camera part is independent and takes only z from the player.
 */
#include "minigames/shooter/weapon_ik.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

using eng::Vec3;

float WeaponIK::BlendOut() const {
    const eng::Transform* target = targetTransform.get();
    const eng::Transform* aim = aimTransform.get();
    if (!target || !aim) return 0;
    const Vec3 targetDirection = target->position() - aim->position();
    const Vec3 aimDirection = aim->forward();
    float blendOut = 0;
    const float targetAngle = eng::Angle(targetDirection, aimDirection);
    // With the default limits, an angle of 145 degrees adds (145 - 120) / 50 = 0.5 and a distance
    // of 1.2 adds 0.3, giving 0.8.
    if (targetAngle > angleLimit) blendOut += (targetAngle - angleLimit) / kAngleBlendRange;
    const float targetDistance = glm::length(targetDirection);
    if (targetDistance < distanceLimit) blendOut += distanceLimit - targetDistance;
    return eng::Clamp01(blendOut);
}

Vec3 WeaponIK::GetTargetPosition() const {
    const eng::Transform* target = targetTransform.get();
    const eng::Transform* aim = aimTransform.get();
    if (!target || !aim) return aim ? aim->position() : Vec3(0);
    const Vec3 targetDirection = target->position() - aim->position();
    const Vec3 aimDirection = aim->forward();
    const Vec3 direction = eng::Slerp(targetDirection, aimDirection, BlendOut());
    return aim->position() + direction;
}

void WeaponIK::AimTarget(eng::Transform& bone, const eng::Transform& aim, const Vec3& targetPosition) {
    const Vec3 aimDirection = aim.forward();
    const Vec3 targetDirection = targetPosition - aim.position();
    const eng::Quat aimTowards = eng::FromToRotation(aimDirection, targetDirection);
    // Multiplying on the left applies the correction in world space, on top of the bone's current
    // pose.
    bone.SetRotation(aimTowards * bone.rotation());
}

void WeaponIK::LateUpdate() {
    eng::Transform* b = bone.get();
    eng::Transform* aim = aimTransform.get();
    if (!b || !aim || !targetTransform.get()) return;
    const Vec3 targetPosition = GetTargetPosition();
    // Turning the bone also moves the aim transform below it, so one pass can leave an error; each
    // pass reads the aim pose afresh and corrects what is left.
    for (int i = 0; i < iterations; ++i) AimTarget(*b, *aim, targetPosition);
}

void GameCam::Update() {
    eng::GameObject* p = player.get();
    if (!p) return;
    eng::Transform& t = transform();
    const Vec3 pos = t.position();
    t.SetPosition({pos.x, pos.y, p->transform().position().z - kBehind});
}
