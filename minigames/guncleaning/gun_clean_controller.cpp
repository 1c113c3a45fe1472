/*
 * Turns joystick or pointer input into a tool position inside the weapon's bounds, then casts a
 * ray from the tool to clear a cell. Both modes share ClampToBounds and ClearCell, and ClearCell
 * lowers the controller's colliderCount, which decides when the phase ends. Joystick mode
 * accumulates its own currentX and currentY, so SetupCurrentPosTarget has to seed them before
 * steering a new tool.
 */
#include "minigames/guncleaning/gun_clean_controller.h"

#include <algorithm>

#include "frame/ui_manager.h"
#include "minigames/guncleaning/skin_making_game_controller.h"
#include "minigames/guncleaning/weapon_detail.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"
#include "toolkit/vibration.h"

using TarquelVibration::TarquelVibrations;
using TarquelVibration::VibrationIntensity;

void GunCleanController::Start() {
    const std::string who = "GunCleanController on '" + gameObject().name() + "'";
    UIManager* ui = UIManager::Instance.get();
    if (!ui) {
        eng::log::Error(who + ": there is no UIManager, so no joystick; the tool cannot be steered");
        return;
    }
    eng::VirtualJoystick* stick = ui->joyStick.get();
    if (!stick) {
        eng::log::Error(who + ": UIManager.joyStick is not set; the tool cannot be steered");
        return;
    }
    joyStick = stick;
    stick->gameObject().SetActive(true);
}

void GunCleanController::SetupCurrentPosTarget(eng::Transform& t) {
    const eng::Vec3 p = t.position();
    currentX = p.x;
    currentY = p.y;
}

bool GunCleanController::ClampToBounds(const SkinMakingGameController& c, float& x, float& y) const {
    const WeaponDetail* wd = c.weaponDetail.get();
    if (!wd) return false;
    // std::clamp is undefined when the upper bound is below the lower, so std::max lifts it:
    // bounds 2 and 1 pin x to 2.
    x = std::clamp(x, wd->MinVector.x, std::max(wd->MinVector.x, wd->maxVector.x));
    y = std::clamp(y, wd->MinVector.y, std::max(wd->MinVector.y, wd->maxVector.y));
    return true;
}

void GunCleanController::StandardGamePlay(SkinMakingGameController& c) {
    eng::VirtualJoystick* stick = joyStick.get();
    if (!stick) {
        if (!warned_no_joystick_) {
            warned_no_joystick_ = true;
            eng::log::Warning("GunCleanController on '" + gameObject().name() + "': no joystick; nothing is steered");
        }
        return;
    }
    const float h = stick->Horizontal();
    if (h == 0.f) return;  // straight up or down (or released): nothing moves this frame
    TarquelVibrations::Vibrate(VibrationIntensity::Soft);
    steered_frame_ = eng::Time::frameCount();
    currentX += h * force.x;
    currentY += stick->Vertical() * force.y;
    // The stored target itself is clamped, so pushing against an edge builds up no overshoot to
    // undo on the way back.
    ClampToBounds(c, currentX, currentY);
    eng::GameObject* tool = target.get();
    if (!tool) return;
    eng::Transform& t = tool->transform();
    // The tween has not run yet when ClearCell follows, so the ray starts from the tool's position
    // before this move.
    eng::tween::MoveTo(t, {currentX, currentY, t.position().z}, 0.f);
    ClearCell(c);
}

void GunCleanController::ClearCell(SkinMakingGameController& c) {
    eng::GameObject* tool = target.get();
    if (!tool) return;
    const eng::Transform& t = tool->transform();
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(t.position(), t.up(), hit, 100.f, mask)) return;
    eng::GameObject* cell = hit.gameObject();
    if (!cell || !cell->CompareTag("Finish")) return;
    c.colliderCount -= 1;
    // With its box off, the cell no longer stops the ray, so it is not counted again and cells
    // behind it can be reached.
    if (eng::BoxCollider* box = cell->GetComponent<eng::BoxCollider>()) box->SetEnabled(false);
    if (c.colliderCount == 0) StartRoutine(EndStatus(eng::Ref<SkinMakingGameController>(c)));
}

eng::Routine GunCleanController::EndStatus(eng::Ref<SkinMakingGameController> c) {
    co_await eng::WaitForSeconds{1.f};
    // The controller may be destroyed during the one-second wait, hence the Ref checked here.
    if (SkinMakingGameController* controller = c.get()) controller->DoneClean();
}

void GunCleanController::SwipeGamePlay(SkinMakingGameController& c) {
    eng::GameObject* tool = target.get();
    if (!tool) return;
    // Depth is measured on the first press and reused by later ones.
    if (eng::Input::GetMouseButtonDown(0) && mZCoord == 0) {
        if (const eng::Camera* cam = eng::Camera::main())
            mZCoord = cam->WorldToScreenPoint(tool->transform().position()).z;
    }
    if (eng::Input::GetMouseButton(0) && mZCoord != 0) {
        eng::Vec3 p = GetMouseAsWorldPoint();
        ClampToBounds(c, p.x, p.y);
        // Set directly, without a tween, so the ray below starts from the new position.
        tool->transform().SetPosition(p);
        ClearCell(c);
    }
}

eng::Vec3 GunCleanController::GetMouseAsWorldPoint() const {
    const eng::Camera* cam = eng::Camera::main();
    const eng::Vec2 m = eng::Input::mousePosition();
    // Without a camera the tool's own position comes back, so it stays put apart from clamping.
    if (!cam) return target ? target->transform().position() : eng::Vec3(0);
    return cam->ScreenToWorldPoint({m.x, m.y, mZCoord});
}

// Steering in frame 100 gives true in 100 and 101, false from 102. The initial -10 keeps it false
// at frame 0.
bool GunCleanController::steering() const { return eng::Time::frameCount() - steered_frame_ <= 1; }
