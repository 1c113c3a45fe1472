/*
 * Three components that work around YCPlayer without holding any of the level's rules: one fires a
 * list of bound calls once, one reorders the queue before play, and one colours marks from the
 * player's count of wrong answers. The shuffle changes YCPlayer.NPC in place, so it has to run
 * before the player picks its first character.
 */
#include "minigames/cardcheck/level_helpers.h"

#include <utility>

#include "frame/ui_manager.h"
#include "minigames/cardcheck/yc_player.h"
#include "platform/core/log.h"
#include "platform/services/random.h"
#include "platform/ui/widgets.h"

void YCStartControl::Update() {
    if (fired_) return;
    if (UIManager* ui = UIManager::Instance.get(); ui && ui->ShowStartPanel()) return;
    // Set before the calls run, so nothing they trigger can fire the list a second time.
    fired_ = true;
    for (const eng::BoundCall& call : onPlay) call.Invoke("YCStartControl.onPlay on '" + gameObject().name() + "'");
}

void YCQueueShuffle::Start() {
    YCPlayer* p = player.get();
    if (!p) {
        eng::log::Error("YCQueueShuffle.player is not set on '" + gameObject().name() + "'; the queue keeps its order");
        return;
    }
    if (!shuffle) return;
    auto& queue = p->NPC;
    // Fisher-Yates with the engine's generator.
    for (int k = static_cast<int>(queue.size()) - 1; k > 0; --k) {
        // j must lie in 0..k, k included, so that a character can also keep its place.
        const int j = eng::Random::Range(0, k + 1);
        std::swap(queue[static_cast<size_t>(k)], queue[static_cast<size_t>(j)]);
    }
}

void YCMistakeMeter::Update() {
    const YCPlayer* p = player.get();
    if (!p) return;
    const int used = p->LoseCount();
    // shown_ starts at -1, so a count of 0 still paints the marks once.
    if (used == shown_) return;
    shown_ = used;
    const int allowed = p->ThreeNPC() ? YCPlayer::kShortQueueLoses : YCPlayer::kLoses;
    for (size_t k = 0; k < marks.size(); ++k) {
        eng::GameObject* mark = marks[k].get();
        if (!mark) continue;
        // With 2 allowed and 1 used, mark 0 takes usedColor, mark 1 freeColor, and mark 2 is
        // hidden.
        mark->SetActive(static_cast<int>(k) < allowed);
        const eng::Color c = static_cast<int>(k) < used ? usedColor : freeColor;
        if (auto* t = mark->GetComponent<eng::Text>()) t->color = c;
        if (auto* i = mark->GetComponent<eng::Image>()) i->color = c;
    }
}
