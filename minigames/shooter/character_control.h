// The player's soldier in the shooting run, and a plain automatic gun.
//
// CharacterControl runs along world +Z at 3 units/s. When the enemy of the
// current stage (entry stage-1 of `Enemy`) is within 7.0 in z and still up,
// it stops, shows the laser sight and the crosshair (`target`), turns its
// WeaponIK on and waits: a release of the pointer while the crosshair rests
// on an enemy (TargetControl::isHit) fires a burst of `fireCounter` bullets,
// `waitTime` apart, at most one burst every `weaponRPM` seconds (a delay in
// seconds, not rounds per minute). A downed enemy advances the stage in the
// same frame (two stages may pass in one frame); after the third the level is
// won. A "bullets" contact loses it: the soldier drops as a ragdoll.
//
// Per frame, in this order: WeaponFire, EnemyShot, CalculateDistance, then
// the death check. The burst routine does not look at the stage or at life.
//
// Guards: fewer than three `Enemy` entries (or an entry without an Enemy
// component) is refused when the level starts, with one error line, and the
// soldier stands still; hits after the win are ignored, so a bullet in
// flight cannot lose a won level.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/builder.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class Rigidbody;
}  // namespace eng

class RagdollControl;
class Enemy;

class CharacterControl : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "CharacterControl";

    static constexpr float kStopDistance = 7.0f;  // |dz| at which the soldier stops to aim
    static constexpr float kRunSpeed = 3.0f;      // units/s along world +Z
    static constexpr int kStages = 3;

    int stage = 1;  // 1..3; stage s is fought against Enemy[s-1]
    std::vector<eng::Ref<eng::GameObject>> Enemy;
    eng::Ref<eng::GameObject> target;          // the crosshair (TargetControl)
    bool aimMode = false;                      // written every frame
    std::shared_ptr<eng::Template> bullet;     // self-moving, tagged "bullets"
    eng::Ref<eng::GameObject> bulletTransform; // the muzzle
    float weaponRPM = 0.8f;                    // seconds from one burst's start to the next
    eng::Ref<eng::GameObject> laserSight;
    bool isAlive = true;
    std::vector<eng::Ref<eng::GameObject>> weaponParts;  // renderers that take the stored skin
    float waitTime = 0.1f;                     // seconds between the bullets of a burst
    int fireCounter = 3;                       // bullets per burst
    // The soldier's own ragdoll (optional): switched on when a bullet kills it.
    eng::Ref<RagdollControl> ragdoll;

    // Applies the stored weapon skin to `weaponParts` (keeps their own look
    // when nothing usable is stored).
    void LoadTexture();
    // The per-frame firing check (called from Update only).
    void WeaponFire();

    bool gameEnded() const { return gameEnded_; }
    // Bursts started so far (tests and bots).
    int burstsStarted() const { return bursts_; }
    // False when the scene data was refused at start.
    bool validData() const { return valid_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const eng::Collision& c) override;

  private:
    void EnemyShot();
    void CalculateDistance(int stage);
    eng::Routine Fire();
    ::Enemy* EnemyAt(int index) const;
    void SetWeaponIK(bool on);
    void SetActive(const eng::Ref<eng::GameObject>& o, bool on);

    eng::Ref<eng::Rigidbody> playerRigidbody;
    eng::Ref<eng::Animator> animator;
    float rateOfFire = 0;
    bool gameEnded_ = false;
    bool valid_ = true;
    int bursts_ = 0;
};

// Fires one bullet at most every 0.1 s while the pointer is held.
// `weaponRpm` is kept for the data but not read.
class Fire : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "Fire";
    static constexpr float kInterval = 0.1f;

    std::shared_ptr<eng::Template> bullet;
    eng::Ref<eng::GameObject> bulletTransform;
    float weaponRpm = 0;

    void Update() override;

  private:
    float rateOfFire = 0;
};

// Instantiates `bullet` at the muzzle's world pose; an error line when either is missing.
eng::GameObject* SpawnAtMuzzle(const std::shared_ptr<eng::Template>& bullet, const eng::Ref<eng::GameObject>& muzzle,
                               const eng::Component& who);
