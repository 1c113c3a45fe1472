/*
 * Runs the enemies' side of the fight and turns animated bodies into ragdolls. Enemy reads the
 * player's stage and the crosshair's hit and miss state each frame, opens its hit box or starts a
 * delayed shot, and on a bullet contact clears isAlive, which CharacterControl polls to advance.
 * RagdollControl answers bullet contacts on its own object independently, and can also be switched
 * by a direct call, as the soldier does when it is killed.
 */
#include "minigames/shooter/enemy.h"

#include <cmath>
#include <limits>

#include "minigames/shooter/character_control.h"
#include "minigames/shooter/target_control.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

using eng::GameObject;
using eng::Ref;
using eng::Vec3;

// --- Enemy ---

void Enemy::Start() {
    // References are looked up once. A missing one is logged here, and the per-frame methods that
    // need it then return early.
    animator = Ref<eng::Animator>(GetComponent<eng::Animator>());
    eng::Scene& scene = gameObject().scene();
    // The crosshair may be hidden at this point: look among inactive objects too.
    playerTarget = Ref<GameObject>(scene.FindWithTag("Target", true));
    player = Ref<GameObject>(scene.FindWithTag("Player"));
    boxCollider = Ref<eng::BoxCollider>(GetComponent<eng::BoxCollider>());
    if (!playerTarget.get()) eng::log::Error(gameObject().DebugName() + ": no object tagged \"Target\"");
    if (!player.get()) eng::log::Error(gameObject().DebugName() + ": no active object tagged \"Player\"");
    if (!boxCollider.get()) eng::log::Error(gameObject().DebugName() + ": Enemy needs a BoxCollider as its hit box");
}

void Enemy::Update() {
    ColliderControl();
    PlayerControl();
}

// Written every frame, so this overrides any other switch of the same box. An enemy with
// enemyStage 2 keeps its box off while the player is at stage 1, and bullets cannot down it early
// through that box.
void Enemy::ColliderControl() {
    eng::BoxCollider* box = boxCollider.get();
    GameObject* p = player.get();
    CharacterControl* cc = p ? p->GetComponent<CharacterControl>() : nullptr;
    if (!box || !cc) return;
    // Never over a ragdoll: the hit box goes for good once the enemy is down.
    box->SetEnabled(isAlive && enemyStage == cc->stage);
}

void Enemy::PlayerControl() {
    GameObject* p = player.get();
    GameObject* t = playerTarget.get();
    TargetControl* tc = t ? t->GetComponent<TargetControl>() : nullptr;
    if (!p || !tc) return;
    const float d = std::abs(transform().position().z - p->transform().position().z);
    if (d > kWatchDistance || tc->isHit) return;
    eng::log::Info("Burda");
    CharacterControl* cc = p->GetComponent<CharacterControl>();
    // The count is cleared only when a delayed shot goes off, so each frame until then starts
    // another routine: at 60 frames per second, about 30 within the 0.5 s delay.
    if (isAlive && cc && cc->isAlive && tc->nullHit > 1) {
        if (eng::Animator* a = animator.get()) a->SetBool("Shot", true);
        StartRoutine(KillPlayer());
    }
}

// Only the enemy's own life is checked again after the wait; a shot already asked for still leaves
// if the crosshair has since come on target.
eng::Routine Enemy::KillPlayer() {
    co_await eng::WaitForSeconds{kShotDelay};
    if (!isAlive) co_return;  // downed meanwhile: the shot is never taken
    if (SpawnAtMuzzle(bullet, bulletTransform, *this)) ++shots_;
    if (eng::Animator* a = animator.get()) a->SetBool("Shot", false);
    if (GameObject* t = playerTarget.get())
        if (TargetControl* tc = t->GetComponent<TargetControl>()) tc->nullHit = 0;
}

void Enemy::OnCollisionEnter(const eng::Collision& c) {
    GameObject* other = c.gameObject.get();
    if (other && other->CompareTag("bullets")) isAlive = false;
}

// --- RagdollControl ---

void RagdollControl::Start() {
    GetRagdoll();
    RagdollModeOff();
}

// Rebuilds both lists from scratch, so a second call adds no duplicates. collected_ is set even
// when the root is missing, so a later hit does not search and log again.
void RagdollControl::GetRagdoll() {
    ragdollCollider.clear();
    thisRigidbody.clear();
    collected_ = true;
    GameObject* root = thisGameObject.get();
    if (!root) {
        eng::log::Error(gameObject().DebugName() + ": RagdollControl.thisGameObject is not set; no ragdoll");
        return;
    }
    for (eng::Collider* c : root->GetComponentsInChildren<eng::Collider>()) ragdollCollider.emplace_back(*c);
    for (eng::Rigidbody* b : root->GetComponentsInChildren<eng::Rigidbody>()) thisRigidbody.emplace_back(*b);
}

// The main collider comes last because it may also be among the limb colliders; switched earlier,
// the loop would turn it off again.
void RagdollControl::RagdollModeOff() {
    for (auto& c : ragdollCollider)
        if (eng::Collider* col = c.get()) col->SetEnabled(false);
    for (auto& b : thisRigidbody)
        if (eng::Rigidbody* rb = b.get()) rb->isKinematic = true;
    if (eng::Animator* a = thisAnimator.get()) a->SetEnabled(true);
    if (eng::Collider* m = mainCollider.get()) m->SetEnabled(true);
    ragdoll_ = false;
}

// A zero direction means no push.
void RagdollControl::RagdollModeOn() { RagdollModeOn(Vec3(0), Vec3(0)); }

void RagdollControl::RagdollModeOn(const Vec3& hitPoint, const Vec3& hitDirection) {
    // A hit can arrive before Start has filled the lists.
    if (!collected_) GetRagdoll();
    if (eng::Animator* a = thisAnimator.get()) a->SetEnabled(false);
    for (auto& c : ragdollCollider)
        if (eng::Collider* col = c.get()) col->SetEnabled(true);
    // Read before ragdoll_ is set below, so only the hit that causes the switch pushes a limb.
    const bool wasRagdoll = ragdoll_;
    eng::Rigidbody* struck = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (auto& b : thisRigidbody) {
        eng::Rigidbody* rb = b.get();
        if (!rb) continue;
        if (rb->isKinematic) {
            // Limbs go on with the motion the animation gave them.
            const Vec3 v = rb->velocity(), w = rb->angularVelocity();
            // The velocities are read before the switch and written back after it, so the change
            // of mode cannot lose them.
            rb->isKinematic = false;
            rb->SetVelocity(v);
            rb->SetAngularVelocity(w);
        }
        // Distance to the limb's shape (its collider's centre), not its pivot.
        Vec3 centre = rb->transform().position();
        if (eng::Collider* c = rb->GetComponent<eng::Collider>()) centre = rb->transform().TransformPoint(c->center);
        const float d = glm::length(centre - hitPoint);
        // Strictly less, so the first of two equally near limbs wins. Distances of 0.9, 0.2 and
        // 0.4 pick the second.
        if (d < best) {
            best = d;
            struck = rb;
        }
    }
    // After the limb loop for the same reason as in RagdollModeOff: it must end up off even if it
    // was collected as a limb.
    if (eng::Collider* m = mainCollider.get()) m->SetEnabled(false);
    ragdoll_ = true;
    // The direction is normalized, so hitImpulse alone sets the strength: at 6, a 2 kg limb gains
    // 3 units/s. The zero test also keeps normalize from dividing by zero.
    if (!wasRagdoll && struck && hitDirection != Vec3(0) && hitImpulse > 0)
        struck->AddForce(glm::normalize(hitDirection) * hitImpulse, eng::ForceMode::Impulse);
}

// The bullet's forward axis serves as the push direction, and its position stands in when the
// contact list is empty.
void RagdollControl::OnCollisionEnter(const eng::Collision& c) {
    GameObject* other = c.gameObject.get();
    if (!other || !other->CompareTag("bullets")) return;
    const Vec3 point = c.contacts.empty() ? other->transform().position() : c.contacts.front().point;
    RagdollModeOn(point, other->transform().forward());
}
