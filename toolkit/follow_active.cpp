/*
 * Mirrors the source's active state onto its targets; a source that is gone counts as hidden.
 */
#include "toolkit/follow_active.h"

#include "platform/core/game_object.h"

void FollowActive::Follow() {
    eng::GameObject* s = source.get();
    const bool shown = s && s->activeInHierarchy() && !s->destroying();
    for (const auto& t : targets)
        if (eng::GameObject* go = t.get(); go && go->activeSelf() != shown) go->SetActive(shown);
}
