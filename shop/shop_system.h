// The shop: the player's coins and two catalogues bought with them,
// characters (soldier outfits, each with an object template) and items (each
// with a kind), which of them are unlocked and which character and item are
// selected. Everything lives in the preference store, so it survives the
// reloads between levels and restarts of the game.
//
// Stored keys (see also shop/shop_keys.h):
//   "coins"                   int     the balance, never below 0
//   "selectedCharacter"       string  the selected character's name
//   "selectedItem"            string  the selected item's name
//   "shop.character.<name>"   int     1 once that character is unlocked
//   "shop.item.<name>"        int     1 once that item is unlocked
// The unlock flags carry a prefix of the shop's own, so no entry name can
// land on another key of the game ("coins", "currentLevel", ...). A buy is
// one transaction: the balance, the flag and the selection land together.
//
// Misuse is reported by log lines, never by exceptions. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/builder.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

// One character of the catalogue (set in the scene as an entry of
// ShopSystem.characters).
struct Character {
    std::string name;                       // unique in the catalogue; never empty
    std::shared_ptr<eng::Template> prefab;  // the character's template; the shop never uses it
    bool isUnlocked = false;                // replaced from the store when the shop is created
    int price = 0;                          // coins, >= 0
};

// One item of the catalogue (set in the scene as an entry of ShopSystem.items).
struct Item {
    // The item's kind; only compared for equality. 0 is the default kind.
    enum class ItemType { Default = 0, Crosshair = 1, Charm = 2 };

    std::string name;         // unique in the catalogue; never empty
    bool isUnlocked = false;  // replaced from the store when the shop is created
    int price = 0;            // coins, >= 0
    ItemType type = ItemType::Default;
};

class ShopSystem : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "ShopSystem";
    // The live shop; absent when the scene has none.
    static eng::Ref<ShopSystem> Instance;

    // The catalogues, in catalogue order (set in the scene). Entries keep
    // their identity for the shop's life: lists and selections point at them.
    std::vector<Character> characters;
    std::vector<Item> items;

    // Claims Instance (a second shop destroys its object but still loads),
    // reads the unlock flags and writes the balance back.
    void Awake() override;

    // The balance, read afresh from the store on every access (0 when absent,
    // wrong-typed or negative). Writing stores max(0, value).
    int Coins() const;
    void Coins(int value);

    // The selection. Reading it on a fresh install opens the first entry
    // (unlocked and selected for free); a stored name that matches no entry
    // is dropped with a warning and read the same way. nullptr only when the
    // catalogue is empty. Writing stores the entry's name.
    Character* SelectedCharacter();
    void SelectedCharacter(Character* character);
    Item* SelectedItem();
    void SelectedItem(Item* item);

    // --- characters ---
    // Unlocks and selects for free (one transaction).
    void OpenCharacter(Character& character);
    // Opens one random locked character; with none locked, a warning and nothing.
    void OpenRandomCharacter();
    // Coins > price (strictly: a balance equal to the price is not enough).
    bool CanBuyCharacter(const Character& character) const;
    // Pays the price and opens the character if CanBuyCharacter holds; an
    // entry already unlocked is only selected, with no charge.
    void BuyCharacter(Character& character);
    // Pays `price` and opens a random locked character, if Coins >= price
    // and something is locked (otherwise nothing is charged).
    void BuyRandomCharacter(int price);
    // Position of this very entry (identity) in `characters`; 0 with an error line otherwise.
    int CharacterIndex(const Character& character) const;
    std::vector<Character*> LockedCharacters();
    std::vector<Character*> UnlockedCharacters();

    // --- items: the same, with one difference in the affordability test ---
    void OpenItem(Item& item);
    void OpenRandomItem();
    // Coins >= price (a balance equal to the price is enough).
    bool CanBuyItem(const Item& item) const;
    void BuyItem(Item& item);
    void BuyRandomItem(int price);
    int ItemIndex(const Item& item) const;
    std::vector<Item*> LockedItems();
    std::vector<Item*> UnlockedItems();
    // Every item of that kind, locked or not, in catalogue order.
    std::vector<Item*> GetSameTypeList(Item::ItemType type);

    // Looks an entry up by name (the last match); nullptr when none.
    Character* FindCharacter(const std::string& name);
    Item* FindItem(const std::string& name);

  private:
    void SetUnlockedCharacters();
    void SetUnlockedItems();
    // Charges `price` (0: free) and unlocks + selects `character` in one transaction.
    bool Acquire(Character& character, int price);
    bool Acquire(Item& item, int price);

    Character* selectedCharacter = nullptr;
    Item* selectedItem = nullptr;
    int coins = 0;  // the balance last written (reads go to the store)
};

// Reads a catalogue from scene data, for the registry; "" or an error
// sentence (an entry without a name, a repeated name, a negative price).
std::string ReadCharacters(const nlohmann::json& j, eng::LoadContext& ctx, std::vector<Character>& out);
std::string ReadItems(const nlohmann::json& j, eng::LoadContext& ctx, std::vector<Item>& out);
const char* ToString(Item::ItemType type);
