/*
 * Claims the shared Instance on Awake and does nothing else.
 */
#include "frame/stage_manager.h"

#include "platform/core/singleton.h"

eng::Ref<StageManager> StageManager::Instance;

void StageManager::Awake() {
    eng::ClaimSingleton(Instance, *this);
}
