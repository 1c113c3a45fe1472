/*
 * Starts the endless hover on its own object; later changes to the fields don't reach it.
 */
#include "toolkit/bobbing.h"

#include "platform/core/game_object.h"
#include "toolkit/hover.h"

void Bobbing::Start() {
    StartRoutine(TarquellUtility::UtilityMovement::Hover::UtilityHover::Hover(
        eng::Ref<eng::GameObject>(&gameObject()), distance, speed, slowMultiplierInTime));
}
