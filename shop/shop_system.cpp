/*
 * Keeps the coins, the character and item catalogues and the selection in step with the stored
 * preferences, which have the last word; the fields mirror them. ReadCharacters and ReadItems
 * build the catalogues from scene data, then Awake drops unusable entries and loads the flags.
 * Opening and buying pick an entry and hand it to Acquire, which stores payment, flag and
 * selection together before it touches memory. Selections and lists are pointers into the
 * catalogue vectors, so those must not be resized or reassigned while such a pointer is in use.
 */
#include "shop/shop_system.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/singleton.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "shop/shop_keys.h"

eng::Ref<ShopSystem> ShopSystem::Instance;

namespace {

// What differs between the two catalogues, so the shared steps are written once.
struct CharacterKind {
    using Entry = Character;
    static constexpr const char* kWhat = "character";
    static constexpr const char* kSelectedKey = shop::kSelectedCharacterKey;
    // The prefix keeps the catalogues apart: a character and an item both named "Scout" store
    // "shop.character.Scout" and "shop.item.Scout".
    static std::string FlagKey(const std::string& n) { return shop::CharacterFlagKey(n); }
};
struct ItemKind {
    using Entry = Item;
    static constexpr const char* kWhat = "item";
    static constexpr const char* kSelectedKey = shop::kSelectedItemKey;
    static std::string FlagKey(const std::string& n) { return shop::ItemFlagKey(n); }
};

// The last entry named exactly `name`, or nullptr.
template <class E>
E* FindWithName(std::vector<E>& list, const std::string& name) {
    E* found = nullptr;
    for (E& e : list)
        if (e.name == name) found = &e;
    return found;
}

template <class K>
void LoadFlags(std::vector<typename K::Entry>& list) {
    // The stored flag replaces whatever isUnlocked held, a value from scene data included; an
    // absent key reads as locked.
    for (auto& e : list) e.isUnlocked = shop::ReadFlag(K::FlagKey(e.name));
}

template <class E>
std::vector<E*> Filter(std::vector<E>& list, bool unlocked) {
    std::vector<E*> out;
    for (E& e : list)
        if (e.isUnlocked == unlocked) out.push_back(&e);
    return out;
}

template <class E>
int IndexOf(const std::vector<E>& list, const E& entry) {
    for (size_t i = 0; i < list.size(); ++i)
        if (&list[i] == &entry) return static_cast<int>(i);
    return -1;
}

// Entries made in code skip the loader's checks: drop unnamed and repeated
// ones (their flags would be shared) with an error line.
template <class K>
void DropBadEntries(std::vector<typename K::Entry>& list, const std::string& owner) {
    // The first use of a name wins: of Scout, Medic, Scout the third entry is dropped.
    std::map<std::string, int> seen;
    std::vector<typename K::Entry> kept;
    for (auto& e : list) {
        if (e.name.empty()) {
            eng::log::Error("ShopSystem on '" + owner + "': a " + K::kWhat + " has no name; it is left out");
            continue;
        }
        if (seen.count(e.name)) {
            eng::log::Error("ShopSystem on '" + owner + "': the " + K::kWhat + " name '" + e.name +
                            "' is used twice; the later entry is left out");
            continue;
        }
        seen[e.name] = 1;
        if (e.price < 0) {
            eng::log::Error("ShopSystem on '" + owner + "': " + K::kWhat + " '" + e.name +
                            "' has a negative price; it costs 0");
            e.price = 0;
        }
        kept.push_back(std::move(e));
    }
    // Replaces the vector's storage, which invalidates pointers to the old entries; Awake does
    // this before it loads flags.
    list = std::move(kept);
}

const std::string& NameOf(const Character& c) {
    return c.name;
}
const std::string& NameOf(const Item& i) {
    return i.name;
}

}  // namespace

const char* ToString(Item::ItemType type) {
    switch (type) {
        case Item::ItemType::Default:
            return "Default";
        case Item::ItemType::Crosshair:
            return "Crosshair";
        case Item::ItemType::Charm:
            return "Charm";
    }
    return "?";
}

void ShopSystem::Awake() {
    // A second shop destroys its object, but still loads its state (the rest runs either way).
    eng::ClaimSingleton(Instance, *this);
    DropBadEntries<CharacterKind>(characters, gameObject().name());
    DropBadEntries<ItemKind>(items, gameObject().name());
    SetUnlockedCharacters();
    SetUnlockedItems();
    // Writes back the balance as ReadCoins judged it: a stored -5 reads as 0, and 0 is then stored
    // over it.
    Coins(shop::ReadCoins());
}

// Asks the preferences rather than the coins field, so a balance stored by other code counts at
// once.
int ShopSystem::Coins() const {
    return shop::ReadCoins();
}

// Gives the field and the stored balance the same value, cut off at zero: -20 stores 0.
void ShopSystem::Coins(int value) {
    coins = std::max(0, value);
    eng::Preferences::Get().SetInt(shop::kCoinsKey, coins);
}

void ShopSystem::SetUnlockedCharacters() {
    LoadFlags<CharacterKind>(characters);
}
void ShopSystem::SetUnlockedItems() {
    LoadFlags<ItemKind>(items);
}

Character* ShopSystem::FindCharacter(const std::string& name) {
    return FindWithName(characters, name);
}
Item* ShopSystem::FindItem(const std::string& name) {
    return FindWithName(items, name);
}

// --- acquiring: one transaction for the charge, the flag and the selection ---

namespace {
template <class K>
std::vector<eng::PreferenceWrite> AcquireWrites(const typename K::Entry& e, int charge, int balance) {
    std::vector<eng::PreferenceWrite> w;
    // A negative charge leaves the coin key out, which is how the free openings work. With a
    // balance of 100, a charge of 30 writes 70, and a charge of 0 writes 100 again.
    if (charge >= 0) w.push_back(eng::PreferenceWrite::Int(shop::kCoinsKey, balance - charge));
    w.push_back(eng::PreferenceWrite::Int(K::FlagKey(e.name), 1));
    w.push_back(eng::PreferenceWrite::String(K::kSelectedKey, e.name));
    return w;
}
}  // namespace

// The shared last step of opening and buying. Returns false, with the fields untouched, when the
// balance is too small or the write fails; a charge of -1 passes the balance test because
// ReadCoins does not go below 0. The character must be an element of characters, since its address
// is kept as the selection.
bool ShopSystem::Acquire(Character& character, int charge) {
    const int balance = Coins();
    if (charge > balance) return false;
    if (!eng::Preferences::Get().Write(AcquireWrites<CharacterKind>(character, charge, balance)))
        return false;
    // Memory follows after the write succeeded, so a failed write cannot leave an entry paid or
    // unlocked here but not in the preferences.
    if (charge >= 0) coins = balance - charge;
    selectedCharacter = &character;
    SetUnlockedCharacters();
    return true;
}

// Takes the same steps as the character overload; a change to the payment rules belongs in both.
bool ShopSystem::Acquire(Item& item, int charge) {
    const int balance = Coins();
    if (charge > balance) return false;
    if (!eng::Preferences::Get().Write(AcquireWrites<ItemKind>(item, charge, balance))) return false;
    if (charge >= 0) coins = balance - charge;
    selectedItem = &item;
    SetUnlockedItems();
    return true;
}

// --- selection ---

void ShopSystem::SelectedCharacter(Character* character) {
    // A null or unnamed selection changes just this field. The stored name stays, so the next
    // SelectedCharacter() brings the stored character back.
    selectedCharacter = character;
    if (character && !character->name.empty())
        eng::Preferences::Get().SetString(shop::kSelectedCharacterKey, character->name);
}

void ShopSystem::SelectedItem(Item* item) {
    selectedItem = item;
    if (item && !item->name.empty()) eng::Preferences::Get().SetString(shop::kSelectedItemKey, item->name);
}

// Resolves the stored name to an entry and repairs the store on the way. A known name is selected
// and a bad or unknown one deleted; after that, as with a missing name, the first character is
// opened for free. So this getter can write preferences, unlock an entry and replace
// selectedCharacter. An empty catalogue gives nullptr.
Character* ShopSystem::SelectedCharacter() {
    bool garbage = false;
    if (auto name = shop::ReadSelection(shop::kSelectedCharacterKey, &garbage)) {
        if (Character* c = FindWithName(characters, *name)) {
            SelectedCharacter(c);
            return selectedCharacter;
        }
        eng::log::Warning("shop: the stored selectedCharacter '" + shop::Printable(*name) +
                          "' names no character of the catalogue; it is dropped");
        garbage = true;
    }
    // Deleted before the fallback, so a bad name does not bring its warning back on later reads
    // when the catalogue is empty or the opening fails.
    if (garbage) eng::Preferences::Get().DeleteKey(shop::kSelectedCharacterKey);
    if (characters.empty()) {
        eng::log::Warning("No characters found");
        selectedCharacter = nullptr;
    } else {
        OpenCharacter(characters.front());  // a new player owns and wears the first one
    }
    return selectedCharacter;
}

Item* ShopSystem::SelectedItem() {
    bool garbage = false;
    if (auto name = shop::ReadSelection(shop::kSelectedItemKey, &garbage)) {
        if (Item* i = FindWithName(items, *name)) {
            selectedItem = i;  // the item read does not store the name again
            return selectedItem;
        }
        eng::log::Warning("shop: the stored selectedItem '" + shop::Printable(*name) +
                          "' names no item of the catalogue; it is dropped");
        garbage = true;
    }
    if (garbage) eng::Preferences::Get().DeleteKey(shop::kSelectedItemKey);
    if (items.empty()) {
        eng::log::Warning("No items found");
        selectedItem = nullptr;
    } else {
        // Opening unlocks and selects the first item without a charge; if the write fails,
        // selectedItem keeps its earlier value, which is then returned.
        OpenItem(items.front());
    }
    return selectedItem;
}

// --- characters ---

void ShopSystem::OpenCharacter(Character& character) {
    Acquire(character, -1);
}

void ShopSystem::OpenRandomCharacter() {
    std::vector<Character*> locked = LockedCharacters();
    if (locked.empty()) {
        eng::log::Warning(
            "shop: OpenRandomCharacter: every character is unlocked already; nothing is opened");
        return;
    }
    Acquire(*locked[eng::Random::Range(0, static_cast<int>(locked.size()))], -1);
}

bool ShopSystem::CanBuyCharacter(const Character& character) const {
    return Coins() > character.price;
}

void ShopSystem::BuyCharacter(Character& character) {
    // Ownership is tested before the price, so an owned character can be selected again even when
    // the balance would not cover it.
    if (character.isUnlocked) {
        eng::log::Warning("shop: BuyCharacter: '" + character.name +
                          "' is unlocked already; it is selected and nothing is charged");
        SelectedCharacter(&character);
        return;
    }
    if (!CanBuyCharacter(character)) {
        eng::log::Warning("Check with CanBuyCharacter method");
        return;
    }
    // The clamp matters for a negative price set in code: Acquire would take it as an opening
    // without a coin write.
    Acquire(character, std::max(0, character.price));
}

void ShopSystem::BuyRandomCharacter(int price) {
    // Acquire treats a negative charge as free, so without this test a price of -5 would open a
    // character for nothing.
    if (price < 0) {
        eng::log::Warning("shop: BuyRandomCharacter: a negative price (" + std::to_string(price) +
                          ") is refused; nothing is charged");
        return;
    }
    std::vector<Character*> locked = LockedCharacters();
    if (locked.empty()) {
        eng::log::Warning(
            "shop: BuyRandomCharacter: every character is unlocked already; nothing is charged");
        return;
    }
    // The price passed in is charged, not that of the character drawn. A balance equal to it is
    // enough: 50 coins pay a price of 50 and leave 0. Too few coins end the call without a log
    // line.
    if (Coins() < price) return;
    Acquire(*locked[eng::Random::Range(0, static_cast<int>(locked.size()))], price);
}

// Compares addresses, not names. An entry from outside the list, a copy included, gives an error
// line and 0, which is also the index of the first character.
int ShopSystem::CharacterIndex(const Character& character) const {
    int i = IndexOf(characters, character);
    if (i >= 0) return i;
    eng::log::Error("Character is not member of list");
    return 0;
}

std::vector<Character*> ShopSystem::LockedCharacters() {
    return Filter(characters, false);
}
std::vector<Character*> ShopSystem::UnlockedCharacters() {
    return Filter(characters, true);
}

// --- items ---

void ShopSystem::OpenItem(Item& item) {
    Acquire(item, -1);
}

void ShopSystem::OpenRandomItem() {
    std::vector<Item*> locked = LockedItems();
    if (locked.empty()) {
        eng::log::Warning("shop: OpenRandomItem: every item is unlocked already; nothing is opened");
        return;
    }
    Acquire(*locked[eng::Random::Range(0, static_cast<int>(locked.size()))], -1);
}

bool ShopSystem::CanBuyItem(const Item& item) const {
    return Coins() >= item.price;
}

void ShopSystem::BuyItem(Item& item) {
    if (item.isUnlocked) {
        eng::log::Warning("shop: BuyItem: '" + item.name +
                          "' is unlocked already; it is selected and nothing is charged");
        SelectedItem(&item);
        return;
    }
    if (!CanBuyItem(item)) {
        eng::log::Warning("Check with CanBuyItem method");
        return;
    }
    Acquire(item, std::max(0, item.price));
}

void ShopSystem::BuyRandomItem(int price) {
    if (price < 0) {
        eng::log::Warning("shop: BuyRandomItem: a negative price (" + std::to_string(price) +
                          ") is refused; nothing is charged");
        return;
    }
    std::vector<Item*> locked = LockedItems();
    // Tested before the draw and the charge: an empty list has no entry to index, and nobody
    // should pay for nothing.
    if (locked.empty()) {
        eng::log::Warning("shop: BuyRandomItem: every item is unlocked already; nothing is charged");
        return;
    }
    if (Coins() < price) return;
    Acquire(*locked[eng::Random::Range(0, static_cast<int>(locked.size()))], price);
}

int ShopSystem::ItemIndex(const Item& item) const {
    int i = IndexOf(items, item);
    if (i >= 0) return i;
    eng::log::Error("item is not member of list");
    return 0;
}

std::vector<Item*> ShopSystem::LockedItems() {
    return Filter(items, false);
}
std::vector<Item*> ShopSystem::UnlockedItems() {
    return Filter(items, true);
}

// Takes locked and unlocked items alike, in catalogue order; the list is empty when no item has
// the type.
std::vector<Item*> ShopSystem::GetSameTypeList(Item::ItemType type) {
    std::vector<Item*> out;
    for (Item& i : items)
        if (i.type == type) out.push_back(&i);
    return out;
}

// --- scene data ---

namespace {

// Reads a whole catalogue through read_entry, which fills one entry and returns an error text or
// an empty string. The first error ends the read and gets the entry's index in front: a second
// entry priced -5 gives "item 1: price: a price is never negative, got -5".
template <class E, class ReadEntry>
std::string ReadCatalogue(const nlohmann::json& j, const char* what, ReadEntry&& read_entry,
                          std::vector<E>& out) {
    using namespace eng::codec;
    if (!IsArray(j)) return "expected a list of " + std::string(what) + "s, got " + Describe(j);
    std::vector<E> list(ArraySize(j));
    // Remembers which index used a name first, for the message: if entries 0 and 2 are both
    // "Scout", entry 2 fails and the text points to item 0.
    std::map<std::string, size_t> first;
    for (size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& e = At(j, i);
        const std::string at = "item " + std::to_string(i) + ": ";
        if (!e.is_object()) return at + "expected an object, got " + Describe(e);
        std::string err = read_entry(e, list[i]);
        if (!err.empty()) return at + err;
        const std::string& name = NameOf(list[i]);
        if (name.empty())
            return at + "a " + std::string(what) + " needs a \"name\" (it names its stored flag)";
        if (auto it = first.find(name); it != first.end())
            return at + "the name '" + name + "' is used by item " + std::to_string(it->second) +
                   " already; names must differ (each names its own stored flag)";
        first[name] = i;
    }
    // Assigned after the last entry passed, so a bad list leaves the old catalogue whole.
    out = std::move(list);
    return {};
}

// Failures get their "price: " prefix here, so callers return the text as it is instead of adding
// the key again.
template <class E>
std::string ReadPrice(const nlohmann::json& v, E& e) {
    std::string err = eng::codec::ReadInt(v, e.price);
    if (err.empty() && e.price < 0) return "price: a price is never negative, got " + std::to_string(e.price);
    return err.empty() ? err : "price: " + err;
}

}  // namespace

std::string ReadCharacters(const nlohmann::json& j, eng::LoadContext&, std::vector<Character>& out) {
    return ReadCatalogue(
        j, "character",
        [](const nlohmann::json& e, Character& c) -> std::string {
            // An absent field keeps its default from Character. An unknown key fails the entry, so
            // a misspelt field is reported instead of ignored.
            for (auto& [key, v] : e.items()) {
                std::string err;
                if (key == "name")
                    err = eng::codec::ReadString(v, c.name);
                else if (key == "isUnlocked")
                    err = eng::codec::ReadBool(v, c.isUnlocked);
                else if (key == "price") {
                    err = ReadPrice(v, c);
                    if (!err.empty()) return err;
                    continue;
                } else if (key == "prefab") {
                    std::string id;
                    err = eng::codec::ReadAssetId(v, id);
                    if (err.empty() && !id.empty()) {
                        // A template that was obtained counts as success even if err was filled,
                        // so err is cleared; without one, the message fails the entry. An empty id
                        // skips the load and leaves prefab unset.
                        c.prefab = eng::Assets::Get<eng::Template>(id, &err);
                        if (c.prefab) err.clear();
                    }
                } else if (key == "comment")
                    continue;
                else
                    return "unknown field '" + key + "' of a character (name, prefab, isUnlocked, price)";
                if (!err.empty()) return key + ": " + err;
            }
            return {};
        },
        out);
}

std::string ReadItems(const nlohmann::json& j, eng::LoadContext&, std::vector<Item>& out) {
    return ReadCatalogue(
        j, "item",
        [](const nlohmann::json& e, Item& it) -> std::string {
            for (auto& [key, v] : e.items()) {
                std::string err;
                if (key == "name")
                    err = eng::codec::ReadString(v, it.name);
                else if (key == "isUnlocked")
                    err = eng::codec::ReadBool(v, it.isUnlocked);
                else if (key == "price") {
                    err = ReadPrice(v, it);
                    if (!err.empty()) return err;
                    continue;
                } else if (key == "type") {
                    int t = 0;
                    // The names and numbers come from RegisterShopComponents, so that registration
                    // has to precede reading items with a type.
                    err = eng::codec::ReadEnum(v, typeid(Item::ItemType), t);
                    if (err.empty()) it.type = static_cast<Item::ItemType>(t);
                } else if (key == "comment")
                    continue;
                else
                    return "unknown field '" + key + "' of an item (name, isUnlocked, price, type)";
                if (!err.empty()) return key + ": " + err;
            }
            return {};
        },
        out);
}
