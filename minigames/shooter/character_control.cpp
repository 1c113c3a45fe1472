/*
 * Plays the soldier's side of the run by polling flags that other components set. A burst's
 * bullets leave through SpawnAtMuzzle; when one lands, the enemy clears its own isAlive, and
 * EnemyShot sees that on a later check and moves the stage on. CalculateDistance then picks
 * running or aiming from the new stage, so it has to run after EnemyShot. Win and Lose go to
 * GameManager, and gameEnded_ keeps a won run from being lost.
 */
#include "minigames/shooter/character_control.h"

#include <string>

#include "frame/game_manager.h"
#include "minigames/shooter/enemy.h"
#include "minigames/shooter/target_control.h"
#include "minigames/shooter/weapon_ik.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "weapons/stored_skin.h"

using eng::GameObject;
using eng::Ref;
using eng::Vec3;

// The muzzle's rotation is the aim: a Projectile flies along its own forward axis, which it takes
// from this pose. Returns null when nothing was spawned, so a caller can count real shots only.
eng::GameObject* SpawnAtMuzzle(const std::shared_ptr<eng::Template>& bullet, const Ref<GameObject>& muzzle,
                               const eng::Component& who) {
    GameObject* m = muzzle.get();
    if (!bullet || !m) {
        // With the template present, the muzzle must be what is missing; when both are missing,
        // only "bullet" is named.
        eng::log::Error(who.DebugName() + ": " + (bullet ? "bulletTransform" : "bullet") +
                        " is not set; nothing is fired");
        return nullptr;
    }
    const eng::Transform& t = m->transform();
    return m->scene().Instantiate(*bullet, t.position(), t.rotation());
}

// --- CharacterControl ---

void CharacterControl::Awake() {
    LoadTexture();
    animator = Ref<eng::Animator>(GetComponent<eng::Animator>());
    playerRigidbody = Ref<eng::Rigidbody>(GetComponent<eng::Rigidbody>());
}

// Checks the scene data once and keeps only the first problem found. Disabling the component is
// what keeps Update from running on refused data.
void CharacterControl::Start() {
    // Only three stages exist; each needs its enemy.
    std::string why;
    if (static_cast<int>(Enemy.size()) < kStages) {
        why = "CharacterControl.Enemy holds " + std::to_string(Enemy.size()) + " entries; the run needs 3";
    } else {
        for (int i = 0; i < kStages && why.empty(); ++i)
            if (!EnemyAt(i))
                why = "CharacterControl.Enemy[" + std::to_string(i) + "] " +
                      (Enemy[i].get() ? "('" + Enemy[i]->name() + "') has no Enemy component" : "is not set");
    }
    if (!why.empty()) {
        valid_ = false;
        eng::log::Error(gameObject().DebugName() + ": " + why + "; the soldier stays where it is");
        SetEnabled(false);
    }
}

void CharacterControl::LoadTexture() {
    std::shared_ptr<eng::Texture2D> skin = weapons::LoadStoredSkinAndLog();
    if (!skin) return;  // the weapon keeps its own look
    for (const auto& part : weaponParts) {
        GameObject* go = part.get();
        eng::MeshRenderer* r = go ? go->GetComponent<eng::MeshRenderer>() : nullptr;
        if (r) r->material().SetMainTexture(skin);
    }
}

::Enemy* CharacterControl::EnemyAt(int index) const {
    // An index out of range, an unset entry and an object without the component all give null, so
    // callers need a single check. A stage of 0, for example, asks for index -1.
    if (index < 0 || index >= static_cast<int>(Enemy.size())) return nullptr;
    GameObject* go = Enemy[index].get();
    return go ? go->GetComponent<::Enemy>() : nullptr;
}

void CharacterControl::SetActive(const Ref<GameObject>& o, bool on) {
    if (GameObject* go = o.get()) go->SetActive(on);
}

void CharacterControl::SetWeaponIK(bool on) {
    if (WeaponIK* ik = GetComponent<WeaponIK>()) ik->SetEnabled(on);
}

void CharacterControl::Update() {
    WeaponFire();
    EnemyShot();
    CalculateDistance(stage);
    // OnCollisionEnter already disables the component on a hit; this covers isAlive being cleared
    // in another way, since it is a public field.
    if (!isAlive) {
        SetWeaponIK(false);
        SetEnabled(false);
    }
}

// Rewrites the animator's "Fire" flag every frame, so a release on target raises it for that check
// only, and the Fire routine raises it again with each bullet.
void CharacterControl::WeaponFire() {
    eng::Animator* anim = animator.get();
    GameObject* t = target.get();
    TargetControl* tc = t ? t->GetComponent<TargetControl>() : nullptr;
    if (!tc || !tc->isHit || !eng::Input::GetMouseButtonUp(0)) {
        if (anim) anim->SetBool("Fire", false);
        return;
    }
    if (anim) anim->SetBool("Fire", true);
    const float now = eng::Time::time();
    // rateOfFire holds the time before which no new burst may start. With weaponRPM 0.8, a burst
    // at 10.0 s sets it to 10.8, and a release at 10.5 starts nothing.
    if (rateOfFire < now) {
        rateOfFire = now + weaponRPM;
        ++bursts_;
        StartRoutine(Fire());
    }
}

// With the defaults a burst takes about 3 * 0.1 = 0.3 s, well inside the 0.8 s between bursts;
// raising fireCounter or waitTime far enough makes bursts overlap.
eng::Routine CharacterControl::Fire() {
    for (int i = 0; i < fireCounter; ++i) {
        SpawnAtMuzzle(bullet, bulletTransform, *this);
        if (eng::Animator* anim = animator.get()) anim->SetBool("Fire", true);
        co_await eng::WaitForSeconds{waitTime};
    }
}

// The enemy is looked up again on each pass, after stage may have changed. With Enemy[0] and
// Enemy[1] both down at stage 1, the first pass sets 2 and the second sets 3 in one call.
void CharacterControl::EnemyShot() {
    for (int s = 1; s <= kStages; ++s) {
        ::Enemy* e = EnemyAt(stage - 1);
        if (!e || e->isAlive || stage != s) continue;
        if (s < kStages) {
            stage = s + 1;
        } else {
            gameEnded_ = true;
            if (GameManager* gm = GameManager::Instance.get()) gm->Win();
        }
    }
}

void CharacterControl::CalculateDistance(int s) {
    ::Enemy* e = EnemyAt(s - 1);
    if (!e) return;
    eng::Animator* anim = animator.get();
    eng::Rigidbody* body = playerRigidbody.get();
    // Only z counts, so an enemy standing off to the side still stops the soldier: 10 against 17
    // gives exactly 7 and stops it.
    const float d = std::abs(transform().position().z - e->transform().position().z);
    if (d <= kStopDistance && e->isAlive) {
        aimMode = true;
        SetActive(laserSight, true);
        SetActive(target, true);
        if (body) body->SetVelocity(Vec3(0));
        if (anim) {
            anim->SetBool("Run", false);
            anim->SetBool("Idle", true);
        }
        SetWeaponIK(true);
        return;
    }
    aimMode = false;
    SetActive(laserSight, false);
    SetActive(target, false);
    if (anim) anim->SetBool("Fire", false);
    SetWeaponIK(false);
    if (gameEnded_) return;  // after the win it keeps whatever velocity it has
    if (anim) {
        anim->SetBool("Run", true);
        anim->SetBool("Idle", false);
    }
    if (body) {
        body->SetVelocity(Vec3(0, 0, kRunSpeed));
        body->isKinematic = false;
    }
}

void CharacterControl::OnCollisionEnter(const eng::Collision& c) {
    GameObject* other = c.gameObject.get();
    if (!other || !other->CompareTag("bullets")) return;
    // A bullet still in flight when the last enemy fell cannot undo the win.
    if (gameEnded_) return;
    const bool first = isAlive;
    isAlive = false;
    SetEnabled(false);
    SetWeaponIK(false);
    SetActive(laserSight, false);
    SetActive(target, false);
    if (first) {
        // The soldier's own body stays where it was hit: its limbs fall.
        if (eng::Rigidbody* body = playerRigidbody.get()) {
            // RagdollModeOn makes every body it collected dynamic, so this body stays put only if
            // it is outside the ragdoll's own object tree.
            body->SetVelocity(Vec3(0));
            body->isKinematic = true;
        }
        if (RagdollControl* rc = ragdoll.get()) {
            Vec3 point = c.contacts.empty() ? other->transform().position() : c.contacts.front().point;
            rc->RagdollModeOn(point, other->transform().forward());
        }
    }
    if (GameManager* gm = GameManager::Instance.get()) gm->Lose();
}

// --- Fire ---

void Fire::Update() {
    // Reacts to holding, not releasing, and fires at most once per frame. The interval counts from
    // the frame that fired: with 0.04 s frames a shot comes every third frame, 0.12 s apart.
    const float now = eng::Time::time();
    if (eng::Input::GetMouseButton(0) && rateOfFire < now) {
        rateOfFire = now + kInterval;
        SpawnAtMuzzle(bullet, bulletTransform, *this);
    }
}
