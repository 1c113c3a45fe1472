// The enemies of the shooting run and the ragdoll switch of any body.
//
// Enemy: takes part only at its own stage (its hit box, the first box
// collider on its object, is on only while the player's stage equals
// `enemyStage` and it is up). Within 7.0 in z of the player, while the
// crosshair is off target, it watches ("Burda" each frame); after two misses
// (TargetControl::nullHit > 1) it answers with a stream of bullets, each
// 0.5 s after the frame that asked for it, and each one clears the misses.
// A "bullets" contact marks it down; a downed enemy never fires again, not
// even a shot it was about to take.
//
// RagdollControl: on its first frame collects the colliders, then the rigid
// bodies, of `thisGameObject` and its active descendants, and goes animated
// (limb colliders off, limbs kinematic, animator on, `mainCollider` on, in
// that order). Ragdoll mode reverses it (animator off, limb colliders on,
// limbs dynamic, `mainCollider` off, last): the limbs keep the velocity of
// their animated motion, and the limb nearest a hit is pushed along the
// bullet's flight by `hitImpulse`. A second hit changes nothing.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/builder.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class BoxCollider;
class Collider;
class Rigidbody;
}  // namespace eng

class Enemy : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "Enemy";
    static constexpr float kWatchDistance = 7.0f;
    static constexpr float kShotDelay = 0.5f;

    bool isAlive = true;
    int enemyStage = 1;
    eng::Ref<eng::GameObject> playerTarget;    // found on the first frame (also while hidden)
    std::shared_ptr<eng::Template> bullet;
    eng::Ref<eng::GameObject> bulletTransform;  // the muzzle, aimed at the player's stop point

    // Bullets fired so far (tests and bots).
    int shotsFired() const { return shots_; }

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const eng::Collision& c) override;

  private:
    void ColliderControl();
    void PlayerControl();
    eng::Routine KillPlayer();

    eng::Ref<eng::GameObject> player;
    eng::Ref<eng::BoxCollider> boxCollider;
    eng::Ref<eng::Animator> animator;
    int shots_ = 0;
};

class RagdollControl : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "RagdollControl";

    eng::Ref<eng::Collider> mainCollider;  // the hit box used while animated
    eng::Ref<eng::GameObject> thisGameObject;
    eng::Ref<eng::Animator> thisAnimator;
    std::vector<eng::Ref<eng::Collider>> ragdollCollider;  // filled on the first frame
    std::vector<eng::Ref<eng::Rigidbody>> thisRigidbody;   // filled on the first frame
    float hitImpulse = 6.f;  // N*s given to the struck limb along the bullet's flight

    bool ragdollOn() const { return ragdoll_; }

    // Switches to ragdoll mode (what a "bullets" contact does); `hitPoint` and
    // `hitDirection` (unit, or zero for none) push the nearest limb.
    void RagdollModeOn();
    void RagdollModeOn(const eng::Vec3& hitPoint, const eng::Vec3& hitDirection);

    void Start() override;
    void OnCollisionEnter(const eng::Collision& c) override;

  private:
    void GetRagdoll();
    void RagdollModeOff();

    bool ragdoll_ = false;
    bool collected_ = false;
};
