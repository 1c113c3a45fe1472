/*
 * Polls the controller in LateUpdate and turns its remaining cell count into a fill amount, so
 * nothing has to notify the bar when a cell is cleared.
 */
#include "minigames/guncleaning/cleaning_progress.h"

#include <algorithm>

#include "minigames/guncleaning/skin_making_game_controller.h"
#include "minigames/guncleaning/weapon_detail.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

void CleaningProgress::Start() {
    if (!controller) controller = eng::FindObjectOfType<SkinMakingGameController>();
    if (!controller)
        eng::log::Error("CleaningProgress on '" + gameObject().name() + "': no SkinMakingGameController; the bar stays empty");
    if (!fill) eng::log::Error("CleaningProgress on '" + gameObject().name() + "': fill is not set");
    if (eng::Image* f = fill.get()) f->SetFillAmount(0);
    if (eng::GameObject* b = bar.get()) b->SetActive(false);
}

void CleaningProgress::LateUpdate() {
    SkinMakingGameController* smc = controller.get();
    if (!smc) return;
    const WeaponDetail* wd = smc->weaponDetail.get();
    const int cells = wd ? wd->ColliderCount() : 0;
    // Tested before the count, so a won level shows a full bar whatever count is left.
    if (smc->stateCount() >= 2) {
        share_ = 1;  // won
    } else if (cells > 0) {
        // With 40 cells and 10 left this gives 1 - 10/40 = 0.75. With no cells the previous share
        // stays.
        share_ = std::clamp(1.f - smc->colliderCount / static_cast<float>(cells), 0.f, 1.f);
    }
    if (eng::Image* f = fill.get()) f->SetFillAmount(share_);
    if (eng::GameObject* b = bar.get(); b && smc->playBegun() && !b->activeSelf()) b->SetActive(true);
}
