#include "minigames/cardcheck/level_helpers.h"

#include <utility>

#include "frame/ui_manager.h"
#include "minigames/cardcheck/yc_player.h"
#include "platform/core/log.h"
#include "platform/services/random.h"

void YCStartControl::Update() {
    if (fired_) return;
    if (UIManager* ui = UIManager::Instance.get(); ui && ui->ShowStartPanel()) return;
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
        const int j = eng::Random::Range(0, k + 1);
        std::swap(queue[static_cast<size_t>(k)], queue[static_cast<size_t>(j)]);
    }
}
