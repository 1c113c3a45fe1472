// Coins to spend: a balance that shows on screen, and the award of coins
// when a level is won.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

// Shows the stored balance in the Text on its object and follows the store
// every frame; a change counts up (or down) to the new value over
// `countSeconds`. Hold() keeps the shown value for a while (a coin is on
// its way to it).
class CoinBalance : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "CoinBalance";

    float countSeconds = 0.6f;

    void Start() override;
    void Update() override;

    // Keeps the number shown now for `seconds`, then counts to the balance.
    void Hold(float seconds);
    // Shows `value` (the balance before a payment) for `seconds`, then counts to the balance.
    void CountFrom(int value, float seconds);
    // The number on screen now.
    int shown() const { return static_cast<int>(shown_ + 0.5); }

  private:
    void Show();
    double shown_ = 0;
    double from_ = 0;
    int target_ = 0;
    float t_ = 0;     // seconds into the current count
    float hold_ = 0;  // seconds left to hold
    bool started_ = false;
};

// Pays coins for a win: `winCoins` for every win, plus `firstWinBonus` the
// first time a level is won (remembered per level in the store). Reacts to
// GameManager's state turning Win, once per level; the frame is unchanged.
// The award and the won flag are stored together.
//
// On screen (all optional, inside the win panel): `amountText` counts up to
// "+N", `bonusText` shows on a first win, and `flyingCoin` flies from the
// amount to `balance`, which counts up when it lands.
class CoinReward : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "CoinReward";

    int winCoins = 25;
    int firstWinBonus = 25;
    eng::Ref<eng::Text> amountText;
    eng::Ref<eng::GameObject> bonusText;
    eng::Ref<eng::UIRect> flyingCoin;
    eng::Ref<CoinBalance> balance;

    void LateUpdate() override;

    // Pays for the level won now (once); returns the coins paid (0 after the first call).
    int Award();
    // Coins paid by this component so far in this scene (0 before a win).
    int awarded() const { return awarded_; }
    bool firstWin() const { return firstWin_; }

  private:
    void Animate();
    bool done_ = false;
    bool firstWin_ = false;
    int awarded_ = 0;
    int before_ = 0;  // the balance before the award
};
