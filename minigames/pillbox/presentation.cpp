/*
 * Rechecks the start panel every frame and calls SetActive only when the target's state differs.
 */
#include "minigames/pillbox/presentation.h"

#include "frame/ui_manager.h"

void ShownInPlay::Apply() {
    eng::GameObject* go = target.get();
    if (!go) return;
    UIManager* ui = UIManager::Instance.get();
    const bool show = !ui || !ui->ShowStartPanel();
    if (go->activeSelf() != show) go->SetActive(show);
}
