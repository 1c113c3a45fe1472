/*
 * Shows the coin balance as a counting number and pays coins into the store once when the game is
 * won. The two meet in the win frame: the reward writes the new balance, then has the display hold
 * the old one until the flying coin arrives. The display polls the store, so a change from
 * elsewhere also starts a count.
 */
#include "shop/coins.h"

#include <algorithm>
#include <climits>

#include "frame/game_manager.h"
#include "frame/level_manager.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/services/preferences.h"
#include "platform/tween/tween.h"
#include "shop/shop_keys.h"

void CoinBalance::Start() {
    // CountFrom may have run before Start; this guard keeps its held value from being replaced by
    // the new balance.
    if (started_) return;
    started_ = true;
    target_ = shop::ReadCoins();
    shown_ = from_ = target_;
    t_ = countSeconds;
    Show();
}

void CoinBalance::Hold(float seconds) {
    hold_ = std::max(hold_, seconds);
}

// Making the old balance the target is what starts the count later: after the hold, Update reads a
// different value from the store and counts to it.
void CoinBalance::CountFrom(int value, float seconds) {
    started_ = true;
    shown_ = from_ = target_ = value;
    t_ = countSeconds;
    hold_ = seconds;
    Show();
}

void CoinBalance::Update() {
    const float dt = eng::Time::deltaTime();
    if (hold_ > 0) {
        hold_ -= dt;
        return;
    }
    const int now = shop::ReadCoins();
    if (now != target_) {
        // Starting from the shown number keeps a change in mid-count from making the display jump.
        from_ = shown_;
        target_ = now;
        t_ = 0;
    }
    if (t_ < countSeconds) {
        t_ = std::min(countSeconds, t_ + dt);
        const double k = countSeconds > 0 ? t_ / countSeconds : 1.0;
        // Fast at first, then slowing: halfway from 100 to 150, k is 0.5, the eased share 0.75 and
        // the value 137.5, which shows as 138.
        shown_ = from_ + (target_ - from_) * (1 - (1 - k) * (1 - k));
    } else {
        shown_ = target_;
    }
    Show();
}

void CoinBalance::Show() {
    if (eng::Text* text = gameObject().GetComponent<eng::Text>()) text->text = std::to_string(shown());
}

void CoinReward::LateUpdate() {
    if (done_) return;
    GameManager* gm = GameManager::Instance.get();
    if (gm && gm->state == GameManager::GameState::Win) {
        Award();
        Animate();
    }
}

int CoinReward::Award() {
    if (done_) return 0;
    done_ = true;
    std::string wonKey;
    if (LevelManager* lm = LevelManager::Instance.get())
        if (const Level* level = lm->playing()) wonKey = shop::LevelWonKey(level->id);
    firstWin_ = !wonKey.empty() && !shop::ReadFlag(wonKey);
    const long long pay =
        static_cast<long long>(std::max(0, winCoins)) + (firstWin_ ? std::max(0, firstWinBonus) : 0);
    const int balance = shop::ReadCoins();
    // Summed as long long and capped before narrowing, so awarded_ below is the real gain, less
    // than pay when the cap applies.
    const int after = static_cast<int>(std::min<long long>(INT_MAX, balance + pay));
    std::vector<eng::PreferenceWrite> writes{eng::PreferenceWrite::Int(shop::kCoinsKey, after)};
    if (firstWin_) writes.push_back(eng::PreferenceWrite::Int(wonKey, 1));
    if (!eng::Preferences::Get().Write(writes)) return 0;
    awarded_ = after - balance;
    before_ = balance;
    eng::log::Info("shop: " + std::to_string(awarded_) + " coins for the win" +
                   (firstWin_ ? " (first win)" : "") + "; balance " + std::to_string(after));
    return awarded_;
}

void CoinReward::Animate() {
    const int amount = awarded_;
    if (eng::Text* text = amountText.get()) {
        text->text = "+0";
        eng::Ref<eng::Text> ref(*text);
        auto value = std::make_shared<float>(0.f);
        eng::tween::Float(
            text->gameObject(), [value] { return *value; },
            [ref, value](float v) {
                *value = v;
                if (eng::Text* t = ref.get()) t->text = "+" + std::to_string(static_cast<int>(v + 0.5f));
            },
            static_cast<float>(amount), 0.8f)
            .SetDelay(0.35f);
    }
    if (eng::GameObject* bonus = bonusText.get()) bonus->SetActive(firstWin_);
    CoinBalance* bal = balance.get();
    // The coin takes off at 0.8 s and lands at 1.4 s, so the count begins just after it arrives.
    if (bal) bal->CountFrom(before_, 1.45f);
    eng::UIRect* coin = flyingCoin.get();
    if (coin && bal) {
        if (eng::UIRect* target = bal->gameObject().GetComponent<eng::UIRect>()) {
            // Fly in the coin's parent space: from where it rests to the balance.
            const eng::Vec2 start = coin->anchoredPosition();
            coin->gameObject().SetActive(true);
            // The coin is put on the balance only to read its anchored position there, and goes
            // back before the tweens start.
            coin->SetScreenCenter(target->screenRect().center());
            const eng::Vec2 end = coin->anchoredPosition();
            coin->SetAnchoredPosition(start);
            eng::Transform& t = coin->transform();
            const float z = t.localPosition().z;
            eng::tween::LocalMoveTo(t, {end.x, end.y, z}, 0.6f).SetDelay(0.8f).SetEase(eng::Ease::InQuad);
            eng::tween::ScaleTo(t, 0.6f, 0.6f).SetDelay(0.8f);
            eng::tween::FadeAlpha(coin->gameObject(), 0, 0.15f).SetDelay(1.4f);
        }
    }
}
