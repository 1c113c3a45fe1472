// The store's bot, on the test level "store" (the fixture level's content):
// on the start panel it opens the store, buys the first locked entry it can
// afford (items first, then characters), selects another owned entry and
// then the bought one again, goes back, plays and wins with Space. With
// nothing affordable it goes back and loses with Backspace, so a run
// without a purchase never reads as a success.
#include "app/bots/bot_controls.h"
#include "app/bots/level_bot.h"
#include "frame/ui_manager.h"
#include "platform/core/log.h"

#ifdef TA_HAVE_SHOP
#include "shop/shop_system.h"
#include "shop/store_screen.h"

namespace {

// A state machine that Step moves on: phase_ names the next action, target_ and items_ hold what
// Choose picked, and wait_ spaces the taps. The result of a tap is read in a later phase, after
// the pause that follows it.
class StoreBot : public LevelBot {
  public:
    void Step(BotContext& bot) override {
        UIManager* ui = UIManager::Instance.get();
        ShopSystem* shop = ShopSystem::Instance.get();
        if (!ui || !shop) return;
        // The pause counts calls: once a tap sets 20, the next 20 calls only count down and the
        // 21st acts. Calls that return above for a missing instance do not count.
        if (wait_ > 0) {
            --wait_;
            return;
        }
        switch (phase_) {
            case Phase::OpenStore:
                // The phase moves on only when the panel is seen open, so a tap on the button that
                // had no effect is repeated after the pause.
                if (ui->ShowStorePanel()) {
                    phase_ = Phase::Choose;
                } else if (!ui->ShowStartPanel()) {
                    Fail("the start panel is not shown");
                } else {
                    TapNamed(bot, "StoreButton");
                }
                return;
            case Phase::Choose: {
                StoreScreen* screen = Screen(bot);
                if (!screen) return;
                // Choose has to run before the tab is tapped: it sets items_, which selects the
                // tab here and the card list in TapCard.
                if (!Choose(*shop)) {
                    Fail("nothing in the store is affordable");
                    return;
                }
                TapNamed(bot, items_ ? "ItemsTab" : "CharactersTab");
                phase_ = Phase::Buy;
                return;
            }
            case Phase::Buy:
                TapCard(bot, target_);
                phase_ = Phase::SelectOther;
                return;
            case Phase::SelectOther: {
                // One pause after the tap on the card, the shop itself must show the entry as
                // unlocked; otherwise selecting it would prove nothing.
                if (!Owned(*shop, target_)) {
                    Fail("the purchase did not unlock the entry");
                    return;
                }
                other_ = FirstOwnedOtherThan(*shop, target_);
                // With no other owned entry other_ is -1, so there is neither a tap nor a pause
                // and the next call goes on to SelectBought.
                if (other_ >= 0) TapCard(bot, other_);
                phase_ = Phase::SelectBought;
                return;
            }
            case Phase::SelectBought:
                TapCard(bot, target_);
                phase_ = Phase::Leave;
                return;
            case Phase::Leave:
                if (!Selected(*shop, target_)) {
                    Fail("the bought entry is not selected");
                    return;
                }
                TapNamed(bot, "CloseButton");
                phase_ = Phase::Play;
                return;
            case Phase::Play:
                // Fail can jump here with the store still open, so the close button is tapped
                // until the panel is gone, and only then does the start tapper get its turn.
                if (ui->ShowStorePanel()) {
                    TapNamed(bot, "CloseButton");
                    return;
                }
                if (tapper_.Step(bot, *ui)) return;
                bot.PressKey(failed_ ? eng::Key::Backspace : eng::Key::Space);
                phase_ = Phase::Done;
                return;
            case Phase::Done:
                return;
        }
    }
    bool CanLose() const override { return false; }

  private:
    enum class Phase { OpenStore, Choose, Buy, SelectOther, SelectBought, Leave, Play, Done };

    StoreScreen* Screen(BotContext& bot) const {
        eng::GameObject* go = bot.Find("StoreScreen");
        return go ? go->GetComponent<StoreScreen>() : nullptr;
    }
    void TapNamed(BotContext& bot, const char* name) {
        if (eng::GameObject* go = bot.Find(name))
            if (auto p = bot.ScreenPointOf(*go)) bot.Tap(*p);
        wait_ = 20;
    }
    // The index comes from the shop's own lists, so the cards must be in the same order as
    // shop.items or shop.characters. An index out of range or an empty card reference taps
    // nothing, but the pause is still set.
    void TapCard(BotContext& bot, int index) {
        if (StoreScreen* s = Screen(bot))
            if (index >= 0 && index < static_cast<int>(s->cards(!items_).size()))
                if (eng::GameObject* card = s->cards(!items_)[index].get())
                    if (auto p = bot.ScreenPointOf(*card)) bot.Tap(*p);
        wait_ = 20;
    }
    bool Choose(ShopSystem& shop) {
        for (size_t i = 0; i < shop.items.size(); ++i)
            if (!shop.items[i].isUnlocked && shop.CanBuyItem(shop.items[i])) {
                items_ = true;
                target_ = static_cast<int>(i);
                return true;
            }
        for (size_t i = 0; i < shop.characters.size(); ++i)
            if (!shop.characters[i].isUnlocked && shop.CanBuyCharacter(shop.characters[i])) {
                items_ = false;
                target_ = static_cast<int>(i);
                return true;
            }
        return false;
    }
    bool Owned(ShopSystem& shop, int i) const {
        return items_ ? shop.items[i].isUnlocked : shop.characters[i].isUnlocked;
    }
    bool Selected(ShopSystem& shop, int i) const {
        // Compares addresses, so two entries with equal contents still count as different ones.
        return items_ ? shop.SelectedItem() == &shop.items[i]
                      : shop.SelectedCharacter() == &shop.characters[i];
    }
    int FirstOwnedOtherThan(ShopSystem& shop, int i) const {
        const size_t n = items_ ? shop.items.size() : shop.characters.size();
        for (size_t k = 0; k < n; ++k)
            if (static_cast<int>(k) != i && Owned(shop, static_cast<int>(k))) return static_cast<int>(k);
        return -1;
    }
    // Does not end the run: it skips the remaining store phases, and failed_ makes Play press
    // Backspace instead of Space.
    void Fail(const std::string& why) {
        eng::log::Error("store bot: " + why);
        failed_ = true;
        phase_ = Phase::Play;
    }

    Phase phase_ = Phase::OpenStore;
    StartTapper tapper_;
    bool items_ = true;
    bool failed_ = false;
    int target_ = -1;
    int other_ = -1;
    int wait_ = 5;
};

}  // namespace

TA_LEVEL_BOT("store", StoreBot);
#endif
