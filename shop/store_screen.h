// The store screen inside the frame's store panel: the balance, a tab per
// catalogue (characters, items), a grid of cards per catalogue and a
// "random unlock" button with its price.
//
// Cards are built from ShopSystem::Instance's catalogues when the screen
// first shows. A card shows the entry's picture, name and price, and its
// state: locked (padlock, price; red price when too dear), owned or
// selected (gold frame). Tapping a locked card buys it when the coins
// allow (confetti), else the card shakes with a short buzz; tapping an
// owned card selects it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

class ShopSystem;

class StoreScreen : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "StoreScreen";

    eng::Ref<eng::Button> charactersTab;
    eng::Ref<eng::Button> itemsTab;
    eng::Ref<eng::GameObject> charactersGrid;  // with a GridLayout; cards go in here
    eng::Ref<eng::GameObject> itemsGrid;
    eng::Ref<eng::Button> randomButton;
    eng::Ref<eng::Text> randomPrice;  // the price on the random button
    eng::Ref<eng::Text> hint;         // one line of feedback
    eng::Ref<eng::UIRect> effects;    // full-screen layer for confetti
    int randomCharacterPrice = 150;
    int randomItemPrice = 100;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    // Bound to the tabs and the random button.
    void ShowCharacters();
    void ShowItems();
    void BuyRandom();

    // A tap on card `index` of the shown tab (what a card's button does).
    void TapCard(bool characters, int index);

    // For tests and bots: the card objects of a tab, in catalogue order.
    const std::vector<eng::Ref<eng::GameObject>>& cards(bool characters) const {
        return characters ? characterCards_ : itemCards_;
    }
    bool showingCharacters() const { return showCharacters_; }

  private:
    template <class Entry>
    struct Shelf;  // what differs between the catalogues (store_screen.cpp)

    void Build(ShopSystem& shop);
    template <class Entry>
    void BuildCards(ShopSystem& shop, eng::Ref<eng::GameObject>& grid, const char* field);
    eng::GameObject& MakeCard(eng::GameObject& grid, const std::string& name, const std::string& subtitle,
                              int price, std::shared_ptr<eng::Texture2D> icon, bool characters, int index);
    void Show(bool characters);
    void Refresh();
    template <class Entry>
    void RefreshCards(ShopSystem& shop, const Entry* selected);
    void RefreshCard(eng::GameObject& card, bool unlocked, bool selected, bool affordable);
    // False when nothing was done (no such entry, nothing to buy).
    template <class Entry>
    bool TapEntry(ShopSystem& shop, eng::GameObject& card, int index);
    template <class Entry>
    bool BuyRandomEntry(ShopSystem& shop);
    int RandomPrice(bool characters) const { return characters ? randomCharacterPrice : randomItemPrice; }
    std::vector<eng::Ref<eng::GameObject>>& cardsOf(bool characters) {
        return characters ? characterCards_ : itemCards_;
    }
    void Refuse(eng::GameObject& what, const std::string& why);
    void Celebrate(eng::GameObject& where, const std::string& what);
    void SetHint(const std::string& text, const eng::Color& colour);

    std::vector<eng::Ref<eng::GameObject>> characterCards_, itemCards_;
    bool built_ = false;
    bool showCharacters_ = true;
    int shownBalance_ = -1;
    float hintTime_ = 0;
};
