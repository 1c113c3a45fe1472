/*
 * Turns holding and releasing the pointer into shots, heat, bar progress and a win or loss. Each
 * frame Fire picks the signed rate increaseValue, which moves both the barrel's heat and the power
 * bar, and either resets or runs the countdown. EndGame then reads the bar and the countdown,
 * tells the GameManager and sets gameEnd, which stops further firing. Scene references are checked
 * where they are used, so a missing one costs only its own piece.
 */
#include "minigames/workshop/weapon_control.h"

#include <algorithm>
#include <cstdio>

#include "frame/game_manager.h"
#include "frame/level_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/widgets.h"
#include "weapons/stored_skin.h"

namespace {
// Null marks an id without an animator parameter; WeaponType then leaves the animator alone.
const char* ParameterOf(int weaponId) {
    switch (weaponId) {
        case 1: return "Machinegun";
        case 2: return "Shotgun";
        case 3: return "Rifle";
        default: return nullptr;
    }
}
}  // namespace

void WeaponControl::ReportOnce(const std::string& key, const std::string& what) {
    // insert reports whether the key is new, so a problem met on every frame is logged once per
    // component. Keys such as "part0" and "part1" keep separate parts apart.
    if (reported_.insert(key).second)
        eng::log::Error("WeaponControl on '" + gameObject().name() + "': " + what);
}

void WeaponControl::SetActive(const eng::Ref<eng::GameObject>& obj, bool active) {
    // An unset or vanished object is passed over silently.
    if (eng::GameObject* go = obj.get()) go->SetActive(active);
}

void WeaponControl::LoadTexture() {
    // No usable record: the parts keep the look they were authored with.
    std::shared_ptr<eng::Texture2D> skin = weapons::LoadStoredSkinAndLog();
    if (!skin) return;
    for (size_t i = 0; i < weaponParts.size(); ++i) {
        eng::GameObject* part = weaponParts[i].get();
        eng::MeshRenderer* mr = part ? part->GetComponent<eng::MeshRenderer>() : nullptr;
        if (!mr) {
            ReportOnce("part" + std::to_string(i), "weaponParts[" + std::to_string(i) + "] " +
                                                       (part ? "'" + part->name() + "' has no MeshRenderer"
                                                             : std::string("is not set")) +
                                                       "; it keeps its look");
            continue;
        }
        mr->material().SetMainTexture(skin);
    }
}

void WeaponControl::Start() {
    LoadTexture();
    _animator = GetComponent<eng::Animator>();
    // Looked up once, so an object that gets the tag later is not picked up.
    barrel = eng::FindWithTag("Barrel");
    eng::MeshRenderer* mr = barrel ? barrel->GetComponent<eng::MeshRenderer>() : nullptr;
    // SetGlow changes only the colour; the keyword it relies on is switched on here, once.
    if (mr)
        mr->material().EnableKeyword("_EMISSION");
    else
        ReportOnce("barrel", barrel ? "the \"Barrel\" object '" + barrel->name() + "' has no MeshRenderer; nothing glows"
                                    : "there is no active object tagged \"Barrel\"; nothing glows");
}

void WeaponControl::Update() {
    // Fire goes first so that EndGame judges the bar and countdown as this frame left them.
    Fire();
    EndGame();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(timeCounter));
    eng::log::Info(buf);
}

void WeaponControl::Fire() {
    const float dt = eng::Time::deltaTime();
    if (eng::Input::GetMouseButton(0)) {
        if (LevelManager* lm = LevelManager::Instance.get()) {
            // This sits outside the gameEnd test, so a touch hides the hint even after the level
            // has ended.
            if (lm->currentLevelIndex <= kLastLevelWithHint) SetActive(tutorial, false);
        } else {
            ReportOnce("levelManager", "there is no LevelManager; the hint stays");
        }
        if (!gameEnd) {
            // Reset on each held frame, so the countdown can only run out while the pointer is up.
            timeCounter = kIdleSeconds;
            SetActive(timerGameobj, false);
            SetActive(smokeEffect, false);
            increaseValue = kFillRate;
            WeaponType(weaponId, true);
            if (rateOfFire < eng::Time::time()) {
                // The delay counts from the frame that fired, not from the time that was due: with
                // 0.1 s, a shot due at 2.10 but fired at 2.11 puts the next at 2.21. Releasing
                // does not reset it, so quick taps cannot beat the delay.
                rateOfFire = eng::Time::time() + weaponRPM;
                Shoot();
            }
            // Heat may pass 1 by one frame's step, then holds there. From cold this takes about 11
            // s at 0.09 per second.
            if (weaponHeat <= 1) {
                weaponHeat += increaseValue * dt;
                SetGlow();
            }
        }
    } else {
        // A rate of 0 or more means this is the first released frame, or the start of the level.
        // Setting the drain rate closes the branch until the next press, so the animator is told
        // only once.
        if (increaseValue >= 0) {
            WeaponType(weaponId, false);
            increaseValue = kDrainRate;
        }
        if (weaponHeat >= 0) {
            weaponHeat += increaseValue * dt;
            SetGlow();
            SetActive(smokeEffect, true);
        } else {
            SetActive(smokeEffect, false);
        }
        if (!gameEnd) Timer();
    }
    // Runs whether held or released, with the sign of increaseValue deciding between filling and
    // draining; the argument is ignored.
    PowerBar(0);
}

void WeaponControl::Shoot() {
    eng::GameObject* muzzle = _bulletTransform.get();
    if (!muzzle || !bullet) {
        ReportOnce("shot", muzzle ? "bullet (the shot template) is not set; nothing is fired"
                                  : "_bulletTransform (the muzzle) is not set; nothing is fired");
        return;
    }
    // The identity rotation, not the muzzle's: the shot's own data says where it flies.
    if (eng::Instantiate(*bullet, muzzle->transform().position(), eng::Euler(0, 0, 0))) ++shots_;
}

void WeaponControl::SetGlow() {
    eng::GameObject* b = barrel.get();
    eng::MeshRenderer* mr = b ? b->GetComponent<eng::MeshRenderer>() : nullptr;
    if (!mr) return;
    // The heat dips just below 0 on the last cooling frame; the glow stays at black.
    const float h = std::max(0.f, weaponHeat);
    // A heat of 0.5 gives (0.5, 0, 0, 0.5). HeatGlow reads the red channel as the heat when its
    // source is this renderer.
    mr->material().SetColor("_EmissionColor", eng::Color(h, 0, 0, h));
}

void WeaponControl::PowerBar(float) {
    eng::Image* bar = powerBar.get();
    if (!bar) {
        ReportOnce("powerBar", "powerBar is not set; the level cannot be won");
        return;
    }
    bar->SetFillAmount(bar->fillAmount() + increaseValue * eng::Time::deltaTime());
}

float WeaponControl::Timer() {
    // The last step may cross zero, for example from 0.01 to -0.01 in a 0.02 s frame, and counting
    // then stops. EndGame therefore tests for 0 or below.
    if (timeCounter > 0) timeCounter -= eng::Time::deltaTime();
    if (timeCounter <= kShowTimerAt) {
        SetActive(timerGameobj, true);
        // The last frame goes a little below 0: the display never says "-0".
        if (eng::Text* t = timeCounterText.get()) t->SetText(eng::FormatF0(std::max(0.f, timeCounter)));
    } else {
        SetActive(timerGameobj, false);
    }
    return timeCounter;
}

void WeaponControl::EndGame() {
    eng::Image* bar = powerBar.get();
    if (bar && bar->fillAmount() >= 1) {
        if (GameManager* gm = GameManager::Instance.get()) gm->Win();
        else ReportOnce("gameManager", "there is no GameManager; the level cannot end");
        // Set even without a GameManager, so firing and the countdown stop regardless.
        gameEnd = true;
        SetActive(powerBarGameobj, false);
        SetActive(timerGameobj, false);
    }
    if (timeCounter <= 0) {
        if (GameManager* gm = GameManager::Instance.get()) gm->Lose();
        else ReportOnce("gameManager", "there is no GameManager; the level cannot end");
        gameEnd = true;
        SetActive(powerBarGameobj, false);
        SetActive(timerGameobj, false);
        eng::log::Info("burda");
    }
}

void WeaponControl::WeaponType(int type, bool isFiring) {
    const char* param = ParameterOf(type);
    if (!param) return;
    // Held frames repeat the same value; the false comes from the first released frame.
    if (eng::Animator* a = _animator.get()) a->SetBool(param, isFiring);
}
