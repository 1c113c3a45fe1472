/*
 * Publishes the shooting run's components to the registry under string names, with the fields and
 * argument-free operations that can be reached by name. Private running state, such as fire timers
 * and the won flag, is left out and starts from its initializers in the headers.
 */
#include "minigames/shooter/register.h"

#include "minigames/shooter/character_control.h"
#include "minigames/shooter/enemy.h"
#include "minigames/shooter/projectile.h"
#include "minigames/shooter/target_control.h"
#include "minigames/shooter/weapon_ik.h"
#include "platform/anim/animator.h"
#include "platform/core/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/joint.h"
#include "weapons/looks.h"

void RegisterShooterComponents(eng::Registry& r) {
    weapons::RegisterWeaponAssets();

    // stage can be preset: 2 starts the run against Enemy[1], though Start still demands all three
    // entries. aimMode is rewritten by CalculateDistance, so a preset value does not last.
    // WeaponFire called by name still goes through its release, target and interval checks.
    r.Add<CharacterControl>("CharacterControl")
        .Field("stage", &CharacterControl::stage)
        .Field("Enemy", &CharacterControl::Enemy)
        .Field("target", &CharacterControl::target)
        .Field("aimMode", &CharacterControl::aimMode)
        .Field("bullet", &CharacterControl::bullet)
        .Field("bulletTransform", &CharacterControl::bulletTransform)
        .Field("weaponRPM", &CharacterControl::weaponRPM)
        .Field("laserSight", &CharacterControl::laserSight)
        .Field("isAlive", &CharacterControl::isAlive)
        .Field("weaponParts", &CharacterControl::weaponParts)
        .Field("waitTime", &CharacterControl::waitTime)
        .Field("fireCounter", &CharacterControl::fireCounter)
        .Field("ragdoll", &CharacterControl::ragdoll)
        .Op("WeaponFire", &CharacterControl::WeaponFire)
        .Op("LoadTexture", &CharacterControl::LoadTexture);

    // Here Fire is the component class, not the burst routine of CharacterControl. Its rate comes
    // from kInterval, whatever weaponRpm holds.
    r.Add<Fire>("Fire")
        .Field("bullet", &Fire::bullet)
        .Field("bulletTransform", &Fire::bulletTransform)
        .Field("weaponRpm", &Fire::weaponRpm);

    // isHit and nullHit link both sides: the soldier fires on isHit, while Enemy reads both and
    // resets nullHit after its shot.
    r.Add<TargetControl>("TargetControl")
        .Field("isHit", &TargetControl::isHit)
        .Field("crosshair", &TargetControl::crosshair)
        .Field("laserSight", &TargetControl::laserSight)
        .Field("nullHit", &TargetControl::nullHit)
        .Field("tutorial", &TargetControl::tutorial)
        .Field("offTargetColor", &TargetControl::offTargetColor)
        .Field("onTargetColor", &TargetControl::onTargetColor);

    // enemyStage has to agree with the place in CharacterControl::Enemy: entry 1 needs enemyStage
    // 2, or its hit box stays shut when its turn comes. A preset playerTarget is replaced in Start
    // by the object tagged "Target".
    r.Add<Enemy>("Enemy")
        .Field("isAlive", &Enemy::isAlive)
        .Field("enemyStage", &Enemy::enemyStage)
        .Field("playerTarget", &Enemy::playerTarget)
        .Field("bullet", &Enemy::bullet)
        .Field("bulletTransform", &Enemy::bulletTransform);

    // Entries preset in the two lists are dropped when GetRagdoll refills them. The cast picks the
    // overload without arguments, since the bare name is ambiguous; called this way, no limb is
    // pushed.
    r.Add<RagdollControl>("RagdollControl")
        .Field("mainCollider", &RagdollControl::mainCollider)
        .Field("thisGameObject", &RagdollControl::thisGameObject)
        .Field("thisAnimator", &RagdollControl::thisAnimator)
        .Field("ragdollCollider", &RagdollControl::ragdollCollider)
        .Field("thisRigidbody", &RagdollControl::thisRigidbody)
        .Field("hitImpulse", &RagdollControl::hitImpulse)
        .Op("RagdollModeOn", static_cast<void (RagdollControl::*)()>(&RagdollControl::RagdollModeOn));

    // CharacterControl looks for this component on its own object, so it has to sit there to be
    // switched with the aim.
    r.Add<WeaponIK>("WeaponIK")
        .Field("targetTransform", &WeaponIK::targetTransform)
        .Field("aimTransform", &WeaponIK::aimTransform)
        .Field("bone", &WeaponIK::bone)
        .Field("iterations", &WeaponIK::iterations)
        .Field("angleLimit", &WeaponIK::angleLimit)
        .Field("distanceLimit", &WeaponIK::distanceLimit);
    r.Add<GameCam>("GameCam").Field("player", &GameCam::player);
    r.Add<DebugDrawLine>("DebugDrawLine");
    r.Add<DebugDrawSphere>("DebugDrawSphere");

    // speed and lifetime are read once, in Start, so later changes do not affect a bullet in
    // flight. The defaults give a reach of 24 * 3 = 72 units.
    r.Add<Projectile>("Projectile")
        .Field("speed", &Projectile::speed)
        .Field("lifetime", &Projectile::lifetime)
        .Field("impactEffect", &Projectile::impactEffect)
        .Field("impactLifetime", &Projectile::impactLifetime);
    r.Add<ShowWhileActive>("ShowWhileActive").Field("hint", &ShowWhileActive::hint);
    // With wearSelected on, Apply overwrites the five colours with the chosen outfit's. Awake
    // paints once, so a colour changed later shows only after Apply is called again.
    r.Add<UniformColors>("UniformColors")
        .Field("uniformColor", &UniformColors::uniformColor)
        .Field("vestColor", &UniformColors::vestColor)
        .Field("skinColor", &UniformColors::skinColor)
        .Field("helmetColor", &UniformColors::helmetColor)
        .Field("bootColor", &UniformColors::bootColor)
        .Field("uniform", &UniformColors::uniform)
        .Field("vest", &UniformColors::vest)
        .Field("skin", &UniformColors::skin)
        .Field("helmet", &UniformColors::helmet)
        .Field("boots", &UniformColors::boots)
        .Field("wearSelected", &UniformColors::wearSelected)
        .Op("Apply", &UniformColors::Apply);
}
