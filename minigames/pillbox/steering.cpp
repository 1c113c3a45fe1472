/*
 * Steers the stick and the pill boxes by turning joystick axes into rigidbody velocities on each
 * fixed step. The stick moves in X and Z, only during a press that did not begin on the start
 * panel, and is kept within an X range. A box moves in X and Y without needing a press, until it
 * touches the plug; it then opens the plug, snaps to its dock and switches its own steering off
 * for good.
 */
#include "minigames/pillbox/steering.h"

#include "frame/ui_manager.h"
#include "minigames/pillbox/bullet_events.h"
#include "platform/anim/particle_effect.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween.h"

namespace {

constexpr float kStickTurnSeconds = 1.f;

std::string Who(const eng::Component& c) { return c.typeName() + " on '" + c.gameObject().name() + "'"; }

// Joystick axes, 0 when there is no joystick (with one error line per component).
eng::Vec2 Axes(const eng::Component& c, const eng::Ref<eng::VirtualJoystick>& stick, const char* field,
               bool& reported) {
    // The flag belongs to the calling component, so a missing joystick is logged once and not on
    // every fixed step.
    if (eng::VirtualJoystick* j = stick.get()) return {j->Horizontal(), j->Vertical()};
    if (!reported) {
        eng::log::Error(Who(c) + ": field '" + field + "' is not set; the joystick reads as centred");
        reported = true;
    }
    return {0, 0};
}

void NoBody(const eng::Component& c, bool& reported) {
    if (reported) return;
    eng::log::Error(Who(c) + ": its object has no Rigidbody; it cannot move");
    reported = true;
}

}  // namespace

// --- CubukControlller ---

bool CubukControlller::PlayerHolds() {
    // The panel is looked at only when a press begins, and the answer holds until release. A press
    // that starts on the panel therefore never moves the stick, even if the panel closes while the
    // button is down.
    const bool held = eng::Input::GetMouseButton(0);
    if (held && !was_held_) {
        UIManager* ui = UIManager::Instance.get();
        start_press_ = ui && ui->ShowStartPanel();
    }
    was_held_ = held;
    return held && !start_press_;
}

void CubukControlller::FixedUpdate() {
    eng::Transform& t = transform();
    if (PlayerHolds()) {
        eng::Destroy(TutorialText);
        const eng::Vec2 axes = Axes(*this, virtualStick, "virtualStick", reported_);
        const float dt = eng::Time::deltaTime();
        // Despite their names, posX and posZ hold velocity components, not positions.
        posX = axes.x * dt * mouseSensivity;
        posZ = axes.y * dt * mouseSensivity;
        if (eng::Rigidbody* body = GetComponent<eng::Rigidbody>())
            body->SetVelocity({posX, 0, posZ});
        else
            NoBody(*this, reported_body_);
        // An axis of exactly 0 counts as positive, so a centred joystick turns the stick to
        // +kStickTurn.
        const float turn = posX >= 0 ? kStickTurn : -kStickTurn;
        eng::tween::LocalRotateTo(t, {0, turn, 0}, kStickTurnSeconds);
    }
    // Done on steps without a press too, because the body can still drift on the velocity it was
    // last given.
    const eng::Vec3 p = t.position();
    const float x = eng::Clamp(p.x, kStickMinX, kStickMaxX);
    if (x != p.x) t.SetPosition({x, p.y, p.z});
}

// --- DrugBoxControler ---

void DrugBoxControler::FixedUpdate() {
    const eng::Vec2 axes = Axes(*this, VirtualStick, "VirtualStick", reported_);
    const float dt = eng::Time::deltaTime();
    posX = axes.x * dt * mouseSensivity;
    posY = axes.y * dt * mouseSensivity;
    if (eng::Rigidbody* body = GetComponent<eng::Rigidbody>())
        body->SetVelocity({posX, posY, 0});
    else
        NoBody(*this, reported_body_);
}

void DrugBoxControler::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& plug = other.gameObject();
    if (plug.name() != kAvoiderName) return;
    if (docked_) return;
    // Set before any docking work, so another contact with the plug cannot replay the effect or
    // the snap.
    docked_ = true;
    const std::string who = Who(*this);

    ::BulletEvents* events = BulletEvents.get();
    if (!events) {
        eng::log::Error(who + ": field 'BulletEvents' is not set; no hint to hide");
    } else if (gameObject().name() == "BulletBox1") {
        if (eng::GameObject* hint = events->PillboxGesture.get()) hint->SetActive(false);
    } else if (gameObject().name() == "BulletBox2") {
        if (eng::GameObject* hint = events->PillboxGesture2.get()) hint->SetActive(false);
    }

    // As a trigger the plug no longer blocks, which lets the pieces through into the box.
    if (eng::BoxCollider* box = plug.GetComponent<eng::BoxCollider>())
        box->isTrigger = true;
    else
        eng::log::Error(who + ": '" + plug.name() + "' has no BoxCollider to open; it keeps blocking the pieces");

    eng::Transform& t = transform();
    // The child count is tested first because GetChild(1) needs at least two children.
    eng::ParticleEffect* effect = t.childCount() > 1 ? t.GetChild(1).gameObject().GetComponent<eng::ParticleEffect>()
                                                     : nullptr;
    if (effect)
        effect->Play();
    else
        eng::log::Error(who + ": child 1 with a ParticleEffect is missing; no docking effect");

    if (eng::Transform* dock = BulletBoxTransform.get())
        t.SetPosition(dock->position());
    else
        eng::log::Error(who + ": field 'BulletBoxTransform' is not set; the box docks where it is");

    // A kinematic body ignores forces and contacts, so the pieces cannot push the box off its
    // dock.
    if (eng::Rigidbody* body = GetComponent<eng::Rigidbody>())
        body->isKinematic = true;
    else
        eng::log::Error(who + ": no Rigidbody to stop");
    // Ends FixedUpdate for this box, so the joystick stops writing velocities to the docked body.
    SetEnabled(false);
}
