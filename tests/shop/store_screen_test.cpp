// The store screen and the coins for a win, in the real main scene with the
// fixture level, driven through the real input path.
#include "shop/store_screen.h"
#include "frame/game_manager.h"
#include "frame/level_manager.h"
#include "frame/ui_manager.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/services/vibration.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"
#include "shop/coins.h"
#include "shop/shop_keys.h"
#include "shop_fixture.h"

using namespace eng;

namespace {

class StoreScene : public ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        vibration = std::make_shared<HeadlessVibration>();
        Vibration::SetBackend(vibration);
        rt->onSceneLoaded = [](Scene& s) {
            LevelManager* lm = s.FindObjectOfType<LevelManager>();
            ASSERT_NE(lm, nullptr);
            lm->levels = {Assets::Get<Level>("levels/fixture")};
            lm->testMode = true;
            lm->currentLevelIndex = 0;
        };
        std::string err;
        ASSERT_TRUE(rt->LoadScene("scenes/main", err)) << err;
        Step(2);
    }
    void TearDown() override {
        InputSystem::Get().Reset();
        ShopTest::TearDown();
    }
    // A tap through the pointer on the centre of an object's rectangle; the
    // click lands in the frame of the release.
    void Tap(GameObject& go) {
        Vec2 c = go.GetComponent<UIRect>()->screenRect().center();
        InputSystem::Get().SetPointer(true, c);
        Step();
        InputSystem::Get().SetPointer(false, c);
        Step();
    }
    void TapNamed(const char* name) {
        GameObject* go = rt->scene().Find(name);
        ASSERT_NE(go, nullptr) << name;
        Tap(*go);
    }
    StoreScreen& screen() { return *rt->scene().Find("StoreScreen")->GetComponent<StoreScreen>(); }
    GameObject& card(bool characters, int i) { return *screen().cards(characters).at(i).get(); }
    std::string State(GameObject& card) {
        GameObject* s = nullptr;
        for (Text* t : card.GetComponentsInChildren<Text>(true))
            if (t->gameObject().name() == "State") s = &t->gameObject();
        return s ? s->GetComponent<Text>()->text : "?";
    }
    ShopSystem& shop() { return *ShopSystem::Instance; }
    std::shared_ptr<HeadlessVibration> vibration;
};

TEST_F(StoreScene, OpensFromTheStartPanelAndShowsTheCatalogues) {
    TapNamed("StoreButton");
    Step(2);
    ASSERT_TRUE(UIManager::Instance->ShowStorePanel());
    EXPECT_EQ(screen().cards(true).size(), shop().characters.size());
    EXPECT_EQ(screen().cards(false).size(), shop().items.size());
    EXPECT_TRUE(screen().showingCharacters());
    // The first look settles the new player's selection.
    EXPECT_EQ(State(card(true, 0)), "SELECTED");
    EXPECT_EQ(State(card(true, 1)), "");  // locked: the price shows
    // Every card sits inside the screen, and the cards do not overlap.
    const Rect screenRect{{0, 0}, {1080, 1920}};
    for (bool chars : {true, false}) {
        if (!chars) TapNamed("ItemsTab");
        for (size_t i = 0; i < screen().cards(chars).size(); ++i) {
            Rect r = card(chars, static_cast<int>(i)).GetComponent<UIRect>()->screenRect();
            EXPECT_TRUE(screenRect.Contains(r.min) && screenRect.Contains(r.max())) << i;
            if (i > 0) {
                Rect prev = card(chars, static_cast<int>(i) - 1).GetComponent<UIRect>()->screenRect();
                EXPECT_TRUE(prev.max().x <= r.min.x || prev.min.y >= r.max().y) << i;
            }
        }
    }
    EXPECT_FALSE(screen().showingCharacters());
    EXPECT_EQ(State(card(false, 0)), "SELECTED");
    TapNamed("CloseButton");
    Step();
    EXPECT_FALSE(UIManager::Instance->ShowStorePanel());
}

TEST_F(StoreScene, TappingCardsBuysSelectsOrRefuses) {
    shop().Coins(130);
    TapNamed("StoreButton");
    Step(2);
    // Desert Scout (120): bought, selected, confetti, the balance follows.
    Tap(card(true, 1));
    EXPECT_EQ(shop().Coins(), 10);
    EXPECT_TRUE(shop().characters[1].isUnlocked);
    EXPECT_EQ(shop().SelectedCharacter(), &shop().characters[1]);
    EXPECT_EQ(State(card(true, 1)), "SELECTED");
    EXPECT_EQ(State(card(true, 0)), "OWNED");
    EXPECT_GT(rt->scene().Find("Effects")->transform().childCount(), 0);
    Step(120);
    EXPECT_EQ(rt->scene().Find("Effects")->transform().childCount(), 0);  // the confetti is gone again
    EXPECT_EQ(card(true, 1).transform().localScale(), (Vec3{1, 1, 1}));   // the pop is over
    Text* balance = rt->scene()
                        .Find("StoreScreen")
                        ->GetComponentInChildren<CoinBalance>()
                        ->gameObject()
                        .GetComponent<Text>();
    EXPECT_EQ(balance->text, "10");

    // Navy Diver (400): too dear; the card shakes and comes back, one buzz.
    const Vec3 rest = rt->scene().Find("Card Navy Diver")->transform().GetChild(0).localPosition();
    const int buzzes = vibration->count();
    Tap(card(true, 4));
    EXPECT_EQ(shop().Coins(), 10);
    EXPECT_FALSE(shop().characters[4].isUnlocked);
    EXPECT_EQ(vibration->count(), buzzes + 1);
    EXPECT_NE(rt->scene().Find("StoreHint")->GetComponent<Text>()->text.find("Not enough coins"),
              std::string::npos);
    Step(60);
    EXPECT_EQ(rt->scene().Find("Card Navy Diver")->transform().GetChild(0).localPosition(), rest);

    // An owned card is selected for free.
    Tap(card(true, 0));
    EXPECT_EQ(shop().SelectedCharacter(), &shop().characters[0]);
    EXPECT_EQ(shop().Coins(), 10);

    // Random unlock with too few coins: nothing; with enough: a locked item.
    TapNamed("ItemsTab");
    Tap(*rt->scene().Find("RandomButton"));
    EXPECT_EQ(shop().UnlockedItems().size(), 1u);
    prefs().SetInt("coins", 100);  // another writer: the screen follows
    Step();
    Tap(*rt->scene().Find("RandomButton"));
    EXPECT_EQ(shop().Coins(), 0);
    EXPECT_EQ(shop().UnlockedItems().size(), 2u);
    EXPECT_NE(shop().SelectedItem(), &shop().items[0]);
}

TEST_F(StoreScene, AWinPaysCoinsWithABonusTheFirstTime) {
    auto win = [&] {
        TapNamed("PlayButton");
        InputSystem::Get().SetKey(Key::Space, true);
        Step();
        InputSystem::Get().SetKey(Key::Space, false);
        Step(3);
        ASSERT_EQ(GameManager::Instance->state, GameManager::GameState::Win);
    };
    win();
    CoinReward* reward = ShopSystem::Instance->gameObject().GetComponent<CoinReward>();
    EXPECT_EQ(reward->awarded(), 50);
    EXPECT_TRUE(reward->firstWin());
    EXPECT_EQ(shop().Coins(), 50);
    EXPECT_EQ(prefs().GetInt(shop::LevelWonKey("levels/fixture")), 1);
    EXPECT_TRUE(rt->scene().Find("FirstWinBonus") != nullptr);
    Step(120);  // the amount has counted up and the coin has landed
    EXPECT_EQ(rt->scene().Find("Amount")->GetComponent<Text>()->text.empty(), false);
    GameObject* award = rt->scene().Find("AwardPill");
    ASSERT_NE(award, nullptr);
    EXPECT_EQ(award->GetComponentInChildren<Text>()->text, "+50");
    EXPECT_EQ(reward->balance->shown(), 50);

    // More wins of the same level: the plain amount, once per win however long the panel stays.
    TapNamed("ContinueButton");
    Step(2);
    win();
    Step(30);
    EXPECT_EQ(shop().Coins(), 75);
    EXPECT_FALSE(ShopSystem::Instance->gameObject().GetComponent<CoinReward>()->firstWin());
    EXPECT_EQ(rt->scene().Find("FirstWinBonus"), nullptr);  // stays hidden

    // The balance saturates.
    prefs().SetInt("coins", INT_MAX - 10);
    TapNamed("ContinueButton");
    Step(2);
    win();
    EXPECT_EQ(shop().Coins(), INT_MAX);
}

}  // namespace
