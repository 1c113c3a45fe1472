/*
 * Runs the level as a chain of steps, most of them started by the end of a tween. SetupData wires
 * weapon, tools and painters; the first press raises the sponge, and OnSpongeInPlace opens
 * steering. From then on LateUpdate hands each frame to the steering component while gameplayState
 * is CleanGamePlay. DoneClean closes that gate, swaps sponge for spray, and OnSprayInPlace opens
 * it again; the second DoneClean wins and saves. The skin chosen in SetupData is the one painted
 * and later stored, so sprayTexture must not change in between.
 */
#include "minigames/guncleaning/skin_making_game_controller.h"

#include "frame/game_manager.h"
#include "frame/level_manager.h"
#include "minigames/guncleaning/gun_clean_controller.h"
#include "minigames/guncleaning/save_weapon.h"
#include "minigames/guncleaning/weapon_detail.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/services/preferences.h"
#include "platform/tween/tween.h"
#include "weapons/stored_skin.h"

namespace {
constexpr float kToolWorkingY = 0.45f;  // where a tool rises to before it is steered
constexpr float kToolMoveTime = 0.5f;
// Inclusive: the level with index 7 still shows hints.
constexpr int kLastLevelWithHints = 7;
const eng::Vec4 kAllChannels{1, 1, 1, 1};
}  // namespace

std::string SkinMakingGameController::Who() const {
    return "SkinMakingGameController on '" + gameObject().name() + "'";
}

void SkinMakingGameController::Start() { SetupData(); }

// Carries on after each missing piece, so one run logs all the gaps it finds. Only a missing
// weapon, steering component or sponge clears ok; without a painter or a spray the level can still
// be steered.
void SkinMakingGameController::SetupData() {
    const std::string who = Who();
    bool ok = true;

    // 1-2. The weapon and its grid.
    eng::GameObject* player = eng::FindWithTag("Player");
    WeaponDetail* wd = player ? player->GetComponent<WeaponDetail>() : nullptr;
    weaponDetail = wd;
    if (!wd) {
        eng::log::Error(who + ": no object tagged \"Player\" with a WeaponDetail; nothing will be steered");
        ok = false;
    } else {
        // The cells must be collected first, since ColliderCount is just the size of the list this
        // call fills.
        wd->ColliderSetup();
        colliderCount = static_cast<float>(wd->ColliderCount());
        if (wd->ColliderCount() == 0)
            eng::log::Error(who + ": the weapon has no cells; the phases cannot end");
    }

    // 3. The steering component starts with the sponge.
    GunCleanController* gc = gameObject().scene().FindObjectOfType<GunCleanController>();
    gunCleanController = gc;
    if (!gc) {
        eng::log::Error(who + ": there is no GunCleanController in the scene; nothing will be steered");
        ok = false;
    } else {
        gc->target = spongeGO;
    }
    if (!spongeGO) {
        eng::log::Error(who + ": spongeGO is not set; nothing will be steered");
        ok = false;
    }

    // 4. The sponge paints the clean look.
    if (eng::SpherePainter* p = weaponPtTex.get()) {
        if (wd) {
            if (!wd->cleanTexture)
                eng::log::Error(who + ": the weapon's cleanTexture is not set; the sponge paints plain white");
            p->SetBlendReplaceCustom(eng::Color::White(), wd->cleanTexture, kAllChannels);
        }
    } else {
        eng::log::Error(who + ": weaponPtTex is not set; the sponge paints nothing");
    }

    // 5. A random skin for the spray.
    if (wd) {
        // The draw has to come before the spray is set up below, because sprayTexture is handed to
        // its painter there.
        if (auto skin = wd->GetTextureRandom())
            sprayTexture = skin;
        else
            eng::log::Error(who + ": the weapon's skinTexture list is empty; the scene's sprayTexture stays");
    }

    // 6-7. The spray paints that skin, but not before its phase.
    eng::GameObject* spray = sprayGO.get();
    if (!spray) {
        eng::log::Error(who + ": sprayGO is not set; there is no spray");
    } else {
        // The painter is looked up before child 0 is switched off. The search covers active
        // children, so in the other order a painter on child 0 would be missed.
        if (eng::SpherePainter* sp = spray->GetComponentInChildren<eng::SpherePainter>())
            sp->SetBlendReplaceCustom(eng::Color::White(), sprayTexture, kAllChannels);
        else
            eng::log::Error(who + ": no sphere painter on sprayGO '" + spray->name() +
                            "' or its active children; the spray paints nothing");
        if (spray->transform().childCount() > 0)
            spray->transform().GetChild(0).gameObject().SetActive(false);
        else
            eng::log::Error(who + ": sprayGO '" + spray->name() + "' has no child 0 (its painting part)");
    }

    // 8.
    ready_ = ok;
    // This alone does not start steering: LateUpdate also waits for isStart, which is set once the
    // sponge has risen.
    if (ok) gameplayState = State::CleanGamePlay;
}

void SkinMakingGameController::LateUpdate() {
    // Once play has begun, presses no longer reach the code that raises the sponge.
    if (isStart) {
        if (gameplayState == State::CleanGamePlay)
            if (GunCleanController* gc = gunCleanController.get()) gc->StandardGamePlay(*this);
        return;
    }
    if (!eng::Input::GetMouseButtonDown(0)) return;
    eng::GameObject* sponge = spongeGO.get();
    if (!sponge) return;
    // A second press while the sponge still rises starts another such move;
    // its completion repeats the same steps, so it changes nothing.
    eng::Ref<SkinMakingGameController> self(*this);
    // The callback holds a Ref instead of a bare pointer, so if the controller is destroyed during
    // the half-second rise, get() gives null and nothing runs.
    eng::tween::MoveY(sponge->transform(), kToolWorkingY, kToolMoveTime).OnComplete([self] {
        if (SkinMakingGameController* c = self.get()) c->OnSpongeInPlace();
    });
}

// Runs when the sponge has finished rising. The steering component receives the sponge's transform
// before isStart lets LateUpdate call it.
void SkinMakingGameController::OnSpongeInPlace() {
    if (ShowsHints()) SetHint(stage1, true);
    GunCleanController* gc = gunCleanController.get();
    if (gc && spongeGO) gc->SetupCurrentPosTarget(spongeGO->transform());
    isStart = true;
    // Without a weapon or a steering component nothing is steered.
    if (ready_) gameplayState = State::CleanGamePlay;
}

// currentStateCount picks the branch: 0 ends the sponge phase, 1 ends the spray phase, and from 2
// on neither matches. The count rises even if objects were missing on the way.
void SkinMakingGameController::DoneClean() {
    if (currentStateCount == 0) {
        // The sponge phase is over: the grid counts again and the spray takes over.
        gameplayState = State::start;
        WeaponDetail* wd = weaponDetail.get();
        // Cells cleared by the sponge are enabled again and colliderCount returns to the full list
        // size, so the spray has the same number to clear.
        if (wd) wd->OpenAllCollider();
        if (GunCleanController* gc = gunCleanController.get()) gc->target = sprayGO;
        if (wd) colliderCount = static_cast<float>(wd->ColliderCount());
        if (eng::GameObject* sponge = spongeGO.get()) {
            // The sponge is sent back to x 0 and y 0 while the spray comes up; its z is left
            // alone.
            eng::tween::MoveY(sponge->transform(), 0.f, kToolMoveTime);
            eng::tween::MoveX(sponge->transform(), 0.f, kToolMoveTime);
        }
        if (eng::GameObject* spray = sprayGO.get()) {
            eng::Ref<SkinMakingGameController> self(*this);
            eng::tween::MoveY(spray->transform(), kToolWorkingY, kToolMoveTime).OnComplete([self] {
                if (SkinMakingGameController* c = self.get()) c->OnSprayInPlace();
            });
        }
    } else if (currentStateCount == 1) {
        // The spray phase is over: the level is won and the skin stored.
        if (eng::GameObject* spray = sprayGO.get()) spray->SetActive(false);
        if (GameManager* gm = GameManager::Instance.get())
            gm->Win();
        else
            eng::log::Error(Who() + ": there is no GameManager; the level cannot be won");
        // Saving does not depend on the win: the skin is stored even when there is no GameManager.
        SaveTexture();
    }
    ++currentStateCount;
}

// Child 0, the painting part, was switched off in SetupData and comes on only now, so the spray
// paints nothing on its way up. If the spray is gone, the method returns early and the steering
// gate stays closed.
void SkinMakingGameController::OnSprayInPlace() {
    if (ShowsHints()) {
        SetHint(stage1, false);
        SetHint(stage2, true);
    }
    eng::GameObject* spray = sprayGO.get();
    if (!spray) return;
    if (GunCleanController* gc = gunCleanController.get()) gc->SetupCurrentPosTarget(spray->transform());
    if (spray->transform().childCount() > 0) spray->transform().GetChild(0).gameObject().SetActive(true);
    if (ready_) gameplayState = State::CleanGamePlay;
}

void SkinMakingGameController::SaveTexture() {
    const std::string json = SaveWeapon(sprayTexture).ToJson();
    // Empty text means the texture cannot be named by a stable id. Returning here keeps the
    // previously stored skin instead of overwriting it with an empty record.
    if (json.empty()) {
        eng::log::Error(Who() + ": the spray's texture is not a weapon skin with a stable id; \"" +
                        weapons::kWeaponTextureKey + "\" keeps its old value");
        return;
    }
    eng::log::Info(json);
    if (!eng::Preferences::Get().SetString(weapons::kWeaponTextureKey, json))
        eng::log::Error(Who() + ": the weapon texture could not be stored");
}

void SkinMakingGameController::LoadTexture() { weapons::LoadStoredSkinAndLog(); }

// Without a LevelManager the level index is unknown, and no hints are shown.
bool SkinMakingGameController::ShowsHints() const {
    LevelManager* lm = LevelManager::Instance.get();
    return lm && lm->currentLevelIndex <= kLastLevelWithHints;
}

void SkinMakingGameController::SetHint(const eng::Ref<eng::GameObject>& hint, bool show) {
    if (eng::GameObject* h = hint.get()) h->SetActive(show);
}
