// The aim solver and the follow camera of the shooting run, and two guides
// for designers.
//
// WeaponIK (LateUpdate, after the animator has posed the skeleton): turns
// `bone` so that the forward axis of `aimTransform` (a descendant of `bone`)
// points at `targetTransform`. The target point backs off towards the line of
// fire by blendOut = (angle - angleLimit) / 50 beyond `angleLimit` degrees
// plus (distanceLimit - distance) closer than `distanceLimit`, clamped to
// 0..1; it is computed once per frame, then `iterations` shortest-arc passes
// are composed onto the bone's world rotation.
//
// GameCam: the camera keeps its own x and y and sits 2 units behind
// `player` along z.
//
// DebugDrawLine / DebugDrawSphere: editor guides only (a 50-unit line along
// forward, a red 0.05 sphere); they do nothing in the game.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class WeaponIK : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "WeaponIK";
    static constexpr float kAngleBlendRange = 50.f;  // degrees past the limit per unit of blend

    eng::Ref<eng::Transform> targetTransform;
    eng::Ref<eng::Transform> aimTransform;
    eng::Ref<eng::Transform> bone;
    int iterations = 10;
    float angleLimit = 120.f;   // degrees
    float distanceLimit = 1.5f; // world units

    // The point aimed at this frame (public for tests).
    eng::Vec3 GetTargetPosition() const;
    // How far the aim backs off towards the line of fire, 0..1 (tests).
    float BlendOut() const;

    void LateUpdate() override;

  private:
    static void AimTarget(eng::Transform& bone, const eng::Transform& aim, const eng::Vec3& targetPosition);
};

class GameCam : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "GameCam";
    static constexpr float kBehind = 2.f;

    eng::Ref<eng::GameObject> player;

    void Update() override;
};

class DebugDrawLine : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "DebugDrawLine";
    static constexpr float kLength = 50.f;
};

class DebugDrawSphere : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "DebugDrawSphere";
    static constexpr float kRadius = 0.05f;
};
