/*
 * Exercises a shop's whole life against a preference store in a temporary folder: loading a
 * catalogue, reading coins and unlock flags, buying, opening, selecting, and dressing a soldier
 * from the selection. A test typically arranges the store first, builds a shop over it, then
 * compares the shop's answers with what the store holds afterwards. Building reads the unlock
 * flags and writes the coin balance back, while a selection is settled only when it is asked for,
 * and that question can itself unlock and store the first entry. Checks that nothing was written
 * therefore have to come before any read of the selection. Table-driven tests clear the store
 * between rows where leftovers would change the result.
 */
#include <functional>

#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "shop/looks.h"
#include "shop/shop_keys.h"
#include "shop_fixture.h"
#include "tests/support/killed_child.h"

using namespace eng;
using Type = Item::ItemType;

namespace {

// Reduces catalogue pointers to their names, keeping their order, so lists can be compared by
// value and a failure prints readable text.
std::vector<std::string> Names(const std::vector<Character*>& v) {
    std::vector<std::string> out;
    for (auto* c : v) out.push_back(c->name);
    return out;
}
std::vector<std::string> Names(const std::vector<Item*>& v) {
    std::vector<std::string> out;
    for (auto* c : v) out.push_back(c->name);
    return out;
}
using Strings = std::vector<std::string>;

TEST_F(ShopTest, FreshInstallOwnsAndSelectsTheFirstEntries) {
    ShopSystem& shop = MakeShop();
    EXPECT_EQ(ShopSystem::Instance.get(), &shop);
    // The fallback of -1 tells a missing key from a stored zero: it would come back if creation
    // had written nothing.
    EXPECT_EQ(prefs().GetInt("coins", -1), 0);  // creation writes the balance back
    // Set unlocked in the scene but nothing stored: locked.
    EXPECT_FALSE(shop.characters[2].isUnlocked);

    // This read does the work checked below: with no selection stored it takes entry 0, unlocks
    // it, and stores both its flag and its name. The item half behaves the same way.
    EXPECT_EQ(shop.SelectedCharacter(), &shop.characters[0]);
    EXPECT_TRUE(shop.characters[0].isUnlocked);
    EXPECT_EQ(prefs().GetInt("shop.character.Recruit"), 1);
    EXPECT_EQ(prefs().GetString("selectedCharacter"), "Recruit");
    EXPECT_EQ(shop.SelectedItem(), &shop.items[0]);
    EXPECT_EQ(prefs().GetInt("shop.item.Red Dot"), 1);
    EXPECT_EQ(prefs().GetString("selectedItem"), "Red Dot");
    EXPECT_EQ(prefs().GetInt("coins"), 0);  // opening is free

    // The first shop has to be gone before another is built, because a second shop in the same
    // scene is the one that gets destroyed.
    rt->NewEmptyScene();
    ShopSystem& empty = MakeShop(nlohmann::json::array(), nlohmann::json::array());
    // Capturing starts after the build, so the two warnings counted can only come from the
    // selection reads on empty lists.
    log::Capture capture;
    EXPECT_EQ(empty.SelectedCharacter(), nullptr);
    EXPECT_EQ(empty.SelectedItem(), nullptr);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "No characters found"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "No items found"), 1);
}

TEST_F(ShopTest, CoinsAreReadFromTheStoreAndNeverBelowZero) {
    ShopSystem& shop = MakeShop();
    prefs().SetInt("coins", 40);  // another writer
    EXPECT_EQ(shop.Coins(), 40);
    // The setter clamps as well as the getter: -5 is stored as 0, which the direct look into the
    // store confirms.
    shop.Coins(-5);
    EXPECT_EQ(prefs().GetInt("coins", -1), 0);

    struct Case {
        const char* name;
        // Puts the coins key into the state under test; warns tells whether the next balance read
        // must complain about it.
        std::function<void()> store;
        int reads;
        bool warns;
    } cases[] = {
        {"absent", [] { prefs().DeleteKey("coins"); }, 0, false},
        {"a number", [] { prefs().SetInt("coins", 75); }, 75, false},
        {"text", [] { prefs().SetString("coins", "lots"); }, 0, true},
        // Digits stored as text read as their number (the store itself warns about the type).
        {"digits as text", [] { prefs().SetString("coins", "90"); }, 90, false},
        {"negative", [] { prefs().SetInt("coins", -30); }, 0, true},
        {"the lowest int", [] { prefs().SetInt("coins", INT_MIN); }, 0, true},
        {"the highest int", [] { prefs().SetInt("coins", INT_MAX); }, INT_MAX, false},
    };
    // One shop serves all rows and is never rebuilt, so each expected value proves that Coins()
    // goes to the store on every call instead of keeping a number from creation. Each row replaces
    // or deletes the same key, so no clearing is needed between them.
    for (auto& c : cases) {
        c.store();
        // Opened after the row has written its value, so only messages from the read are examined.
        // The text searched for is the shop's own, which keeps the store's type warning for digits
        // as text from counting.
        log::Capture capture;
        EXPECT_EQ(shop.Coins(), c.reads) << c.name;
        EXPECT_EQ(capture.Contains(LogLevel::Warning, "coin balance"), c.warns) << c.name;
    }
    // A shop created over garbage stores a clean balance.
    prefs().SetString("coins", "lots");
    // The text reads as 0 and creation writes that 0 back, so the next line finds a real number
    // under the key.
    EXPECT_EQ(Reload(false).Coins(), 0);
    EXPECT_EQ(prefs().GetInt("coins", -1), 0);
}

TEST_F(ShopTest, UnlockFlagsAreReadDefensively) {
    struct Case {
        const char* name;
        std::function<void()> store;
        bool unlocked;
        bool warns;
    } cases[] = {
        {"1", [] { prefs().SetInt("shop.character.Scout", 1); }, true, false},
        {"any other number", [] { prefs().SetInt("shop.character.Scout", -7); }, true, false},
        {"0", [] { prefs().SetInt("shop.character.Scout", 0); }, false, false},
        {"text", [] { prefs().SetString("shop.character.Scout", "yes"); }, false, true},
        {"the bare name of an older scheme", [] { prefs().SetInt("Scout", 1); }, false, false},
    };
    for (auto& c : cases) {
        // Rows use different keys and types, so a flag left by an earlier row could unlock Scout
        // in a later one.
        prefs().DeleteAll();
        c.store();
        log::Capture capture;
        // Flags are read while the shop is being built. The value must be stored before this call,
        // and the capture must already be open to see the warning.
        ShopSystem& shop = Reload(false);
        EXPECT_EQ(shop.characters[1].isUnlocked, c.unlocked) << c.name;
        EXPECT_EQ(capture.Contains(LogLevel::Warning, "reads as locked"), c.warns) << c.name;
    }
}

TEST_F(ShopTest, BuyingChargesThePriceOnceOrChangesNothing) {
    struct Case {
        const char* name;
        bool character;
        int index;  // Scout 100 / Clover 100 / Lime 50
        int balance;
        bool can;
        int after;
    } cases[] = {
        {"character at its price", true, 1, 100, false, 100},  // strictly more is needed
        {"character above its price", true, 1, 101, true, 1},
        {"character below its price", true, 1, 20, false, 20},
        {"item at its price", false, 1, 100, true, 0},  // equal is enough for items
        {"item below its price", false, 1, 99, false, 99},
        {"cheap item", false, 2, 500, true, 450},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefs().DeleteAll();
        ShopSystem& shop = Reload(false);
        // Sets the balance after the build, since clearing the store made creation start from 0.
        shop.Coins(c.balance);
        log::Capture capture;
        if (c.character) {
            Character& e = shop.characters[c.index];
            // Characters need strictly more than the price: 100 against Scout's 100 is refused,
            // while 101 is accepted and leaves 1.
            EXPECT_EQ(shop.CanBuyCharacter(e), c.can);
            shop.BuyCharacter(e);
            EXPECT_EQ(e.isUnlocked, c.can);
            // A refused purchase must leave no flag and no selection key. This can be tested by
            // presence alone because the store was cleared and building a shop selects nothing.
            EXPECT_EQ(prefs().HasKey(shop::CharacterFlagKey(e.name)), c.can);
            EXPECT_EQ(prefs().HasKey("selectedCharacter"), c.can);
            // The selection is read only after a successful purchase. After a refused one the read
            // would fall back to the first entry, unlock it and store it.
            if (c.can) {
                EXPECT_EQ(shop.SelectedCharacter(), &e);
            }
            EXPECT_EQ(capture.Count(LogLevel::Warning, "Check with CanBuyCharacter method"), c.can ? 0 : 1);
        } else {
            Item& e = shop.items[c.index];
            // Items accept the exact price: 100 against Clover's 100 leaves 0, and 99 is refused
            // and stays 99.
            EXPECT_EQ(shop.CanBuyItem(e), c.can);
            shop.BuyItem(e);
            EXPECT_EQ(e.isUnlocked, c.can);
            EXPECT_EQ(prefs().HasKey(shop::ItemFlagKey(e.name)), c.can);
            if (c.can) {
                EXPECT_EQ(shop.SelectedItem(), &e);
            }
            EXPECT_EQ(capture.Count(LogLevel::Warning, "Check with CanBuyItem method"), c.can ? 0 : 1);
        }
        // Read last for both branches, so it covers a charge on success and an untouched balance
        // on refusal, such as 500 - 50 = 450 for Lime.
        EXPECT_EQ(shop.Coins(), c.after);
    }
}

TEST_F(ShopTest, BuyingWhatIsOwnedSelectsItFree) {
    ShopSystem& shop = MakeShop();
    shop.Coins(1000);
    shop.BuyCharacter(shop.characters[1]);
    shop.BuyItem(shop.items[3]);
    // Scout costs 100 and Star 300, so 1000 - 100 - 300 = 600.
    ASSERT_EQ(shop.Coins(), 600);
    // Moves both selections off the purchased entries; otherwise the repeated purchases below
    // could not be seen to change the selection.
    shop.SelectedCharacter(&shop.characters[0]);
    shop.SelectedItem(&shop.items[0]);

    log::Capture capture;
    // An owned entry skips the charge: the balance stays 600, the entry becomes selected, and a
    // warning names it.
    shop.BuyCharacter(shop.characters[1]);
    shop.BuyItem(shop.items[3]);
    EXPECT_EQ(shop.Coins(), 600);
    EXPECT_EQ(shop.SelectedCharacter(), &shop.characters[1]);
    EXPECT_EQ(shop.SelectedItem(), &shop.items[3]);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "'Scout' is unlocked already"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "'Star' is unlocked already"));
}

TEST_F(ShopTest, RandomBuysDrawOnlyLockedEntries) {
    ShopSystem& shop = MakeShop();
    shop.Coins(10000);
    // Called for its side effect only: with nothing stored, asking for the selection unlocks the
    // first character without charge.
    shop.SelectedCharacter();  // owns Recruit
    // Scout and Ranger are left: every draw is one of them, each at most once.
    for (int n = 0; n < 2; ++n) {
        // The argument is the price charged, whatever the drawn entry costs by itself. Two draws
        // at 10 take 10000 to 9980, although Scout is listed at 100 and Ranger at 200.
        shop.BuyRandomCharacter(10);
        EXPECT_EQ(shop.SelectedCharacter()->name == "Recruit", false);
    }
    // Two draws emptying a list of two shows that the second could not repeat the first.
    EXPECT_TRUE(shop.LockedCharacters().empty());
    EXPECT_EQ(shop.Coins(), 9980);

    // With one item locked, that one is opened, every time the seed allows.
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        Random::Seed(seed);
        prefs().DeleteAll();
        ShopSystem& s = Reload(false);
        // Leaves Lime at index 2 as the sole locked item, so the outcome must be the same under
        // all five seeds.
        for (int i : {0, 1, 3}) s.OpenItem(s.items[i]);
        s.OpenRandomItem();
        EXPECT_EQ(s.SelectedItem(), &s.items[2]) << seed;
        EXPECT_EQ(s.Coins(), 0);  // opening is free
    }
}

TEST_F(ShopTest, RandomBuyWithNothingLockedOrTooFewCoinsChargesNothing) {
    ShopSystem& shop = MakeShop();
    for (auto& c : shop.characters) shop.OpenCharacter(c);
    for (auto& i : shop.items) shop.OpenItem(i);
    // Puts the selection on a known entry, so a random draw that wrongly selected something would
    // show up.
    shop.SelectedCharacter(&shop.characters[0]);
    shop.Coins(500);
    {
        log::Capture capture;
        shop.BuyRandomCharacter(100);
        shop.BuyRandomItem(100);
        shop.OpenRandomCharacter();
        shop.OpenRandomItem();
        // With nothing left to draw, all four calls end in a warning before touching coins or
        // selection.
        EXPECT_EQ(shop.Coins(), 500);
        EXPECT_EQ(shop.SelectedCharacter(), &shop.characters[0]);
        EXPECT_TRUE(
            capture.Contains(LogLevel::Warning, "BuyRandomCharacter: every character is unlocked already"));
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "BuyRandomItem: every item is unlocked already"));
        EXPECT_TRUE(
            capture.Contains(LogLevel::Warning, "OpenRandomCharacter: every character is unlocked already"));
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "OpenRandomItem: every item is unlocked already"));
    }
    prefs().DeleteAll();
    ShopSystem& poor = Reload(false);
    // One coin short of the 100 asked for below.
    poor.Coins(99);
    log::Capture capture;
    poor.BuyRandomCharacter(100);
    poor.BuyRandomItem(100);
    poor.BuyRandomItem(-50);  // a negative price would pay the player
    EXPECT_EQ(poor.Coins(), 99);
    // Counts the unlocked entries directly, without reading the selection, because that read would
    // unlock one.
    EXPECT_EQ(poor.UnlockedCharacters().size() + poor.UnlockedItems().size(), 0u);
    // Being short of coins is silent here, unlike BuyCharacter and BuyItem, which warn when they
    // refuse.
    EXPECT_EQ(capture.lines().size(), 1u);  // only the refused negative price speaks
    // Exactly the price is enough for both catalogues.
    poor.BuyRandomItem(99);
    // The random purchase takes a balance equal to its price, 99 - 99 = 0, and unlocks a single
    // item.
    EXPECT_EQ(poor.Coins(), 0);
    EXPECT_EQ(poor.UnlockedItems().size(), 1u);
}

TEST_F(ShopTest, ListsAndIndexes) {
    ShopSystem& shop = MakeShop();
    shop.OpenCharacter(shop.characters[2]);
    shop.OpenItem(shop.items[1]);
    shop.OpenItem(shop.items[3]);
    // Each list follows catalogue order, whatever order the entries were opened in.
    EXPECT_EQ(Names(shop.LockedCharacters()), (Strings{"Recruit", "Scout"}));
    EXPECT_EQ(Names(shop.UnlockedCharacters()), Strings{"Ranger"});
    EXPECT_EQ(Names(shop.LockedItems()), (Strings{"Red Dot", "Lime"}));
    EXPECT_EQ(Names(shop.UnlockedItems()), (Strings{"Clover", "Star"}));
    EXPECT_EQ(Names(shop.GetSameTypeList(Type::Crosshair)), (Strings{"Red Dot", "Lime"}));
    EXPECT_EQ(Names(shop.GetSameTypeList(Type::Charm)), (Strings{"Clover", "Star"}));
    EXPECT_TRUE(shop.GetSameTypeList(Type::Default).empty());
    // The lists point into the shop's own vectors, so opening an entry taken from a list changes
    // the catalogue itself.
    EXPECT_EQ(shop.LockedItems()[1], &shop.items[2]);  // the catalogue's own entries

    EXPECT_EQ(shop.CharacterIndex(shop.characters[2]), 2);
    EXPECT_EQ(shop.ItemIndex(shop.items[3]), 3);
    Character copy = shop.characters[2];  // same name, another entry
    Item other = shop.items[3];
    log::Capture capture;
    // Lookup goes by identity, not by name: a copy of Ranger is not found although its name
    // matches. The answer is then 0, the same as for the real first entry, and only the logged
    // error tells the two apart.
    EXPECT_EQ(shop.CharacterIndex(copy), 0);
    EXPECT_EQ(shop.ItemIndex(other), 0);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Character is not member of list"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error, "item is not member of list"), 1);
}

TEST_F(ShopTest, SelectionSurvivesReloadAndRestart) {
    {
        ShopSystem& shop = MakeShop();
        // 500 - 100 for Scout - 50 for Lime leaves the 350 expected after both kinds of reload.
        shop.Coins(500);
        shop.BuyCharacter(shop.characters[1]);
        shop.BuyItem(shop.items[2]);
    }
    // The first pass keeps the store open and replaces only the scene; the second also closes and
    // reopens it, so the values must have reached the file. Both passes expect the same state
    // because reading a valid selection changes nothing.
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart" : "reload");
        ShopSystem& shop = Reload(restart);
        EXPECT_EQ(shop.Coins(), 350);
        EXPECT_EQ(Names(shop.UnlockedCharacters()), Strings{"Scout"});
        EXPECT_EQ(Names(shop.UnlockedItems()), Strings{"Lime"});
        EXPECT_EQ(shop.SelectedCharacter(), &shop.characters[1]);
        EXPECT_EQ(shop.SelectedItem(), &shop.items[2]);
        EXPECT_FALSE(shop.characters[0].isUnlocked);  // reading a kept selection opens nothing
    }
}

TEST_F(ShopTest, LostOrGarbledSelectionFallsBackToTheFirstEntry) {
    struct Case {
        const char* name;
        std::function<void()> store;
        // Part of the text expected in the log when the stored selection cannot be used.
        const char* warning;
    } cases[] = {
        {"a name no entry has",
         [] {
             prefs().SetString("selectedCharacter", "Ghost");
             prefs().SetString("selectedItem", "Ghost");
         },
         "names no"},
        {"a name with a line break (logged as one line)",
         [] {
             prefs().SetString("selectedCharacter", "Gh\nost");
             prefs().SetString("selectedItem", "Gh\nost");
         },
         "'Gh?ost' names no"},
        {"a number",
         [] {
             prefs().SetInt("selectedCharacter", 2);
             prefs().SetInt("selectedItem", 2);
         },
         "does not hold a name"},
        {"an empty name",
         [] {
             prefs().SetString("selectedCharacter", "");
             prefs().SetString("selectedItem", "");
         },
         "empty name"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefs().DeleteAll();
        c.store();
        ShopSystem& shop = Reload(false);
        // Opened after the reload because the stored names are checked when the selection is asked
        // for, which the next two lines do.
        log::Capture capture;
        EXPECT_EQ(shop.SelectedCharacter(), &shop.characters[0]);
        EXPECT_EQ(shop.SelectedItem(), &shop.items[0]);
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, c.warning));
        // The fallback is also written back over the bad value, so a later read finds a valid
        // name.
        EXPECT_EQ(prefs().GetString("selectedCharacter"), "Recruit");
        EXPECT_EQ(prefs().GetString("selectedItem"), "Red Dot");
        EXPECT_TRUE(shop.characters[0].isUnlocked);
    }
    // With an empty catalogue the stale key is dropped and nothing is stored.
    prefs().SetString("selectedItem", "Ghost");
    // The shop from the last row still lives in the old scene and would make the new one leave.
    rt->NewEmptyScene();
    ShopSystem& empty = MakeShop(Characters(), nlohmann::json::array());
    EXPECT_EQ(empty.SelectedItem(), nullptr);
    // The key is removed, not set to an empty string, which would read as a bad selection later.
    EXPECT_FALSE(prefs().HasKey("selectedItem"));
}

TEST_F(ShopTest, EntryNamesCannotReachTheGamesOwnKeys) {
    // The entries below are named after keys the game itself uses. If a flag were stored under the
    // bare name, opening the item "coins" would set the balance to 1 and opening "currentLevel"
    // would overwrite the saved level.
    prefs().SetInt("currentLevel", 4);
    prefs().SetString("WeaponTexture", R"({"mainTexture":"tex/camo/forest"})");
    auto chars =
        nlohmann::json::parse(R"([{"name": "currentLevel", "price": 10}, {"name": "selectedItem"}])");
    auto items = nlohmann::json::parse(
        R"([{"name": "coins", "price": 0}, {"name": "WeaponTexture"}, {"name": "selectedCharacter"}])");
    ShopSystem& shop = MakeShop(chars, items);
    shop.Coins(77);
    for (auto& c : shop.characters) shop.OpenCharacter(c);
    for (auto& i : shop.items) shop.OpenItem(i);
    shop.BuyCharacter(shop.characters[0]);  // owned: selected, free
    EXPECT_EQ(shop.Coins(), 77);
    EXPECT_EQ(prefs().GetInt("currentLevel"), 4);
    EXPECT_EQ(prefs().GetString("WeaponTexture"), R"({"mainTexture":"tex/camo/forest"})");
    // The selected names look like keys but are stored as plain values. The character is the one
    // bought last; the item is the last one opened in the loop, since opening also selects.
    EXPECT_EQ(prefs().GetString("selectedCharacter"), "currentLevel");
    EXPECT_EQ(prefs().GetString("selectedItem"), "selectedCharacter");
    // The flag lands under the prefixed key, which is why the balance of 77 survived.
    EXPECT_EQ(prefs().GetInt("shop.item.coins"), 1);
    // Characters and items have flags of their own even under one name.
    EXPECT_FALSE(prefs().HasKey("shop.item.currentLevel"));
}

TEST_F(ShopTest, BadCataloguesAreRefusedAtLoad) {
    struct Case {
        const char* name;
        const char* characters;
        const char* items;
        // A fragment of the build error, enough to tell which rule refused the catalogue.
        const char* message;
    } cases[] = {
        {"repeated character", R"([{"name": "A"}, {"name": "B"}, {"name": "A"}])", "[]",
         "item 2: the name 'A' is used by item 0 already"},
        {"repeated item", "[]", R"([{"name": "X"}, {"name": "X"}])", "the name 'X' is used by item 0"},
        {"no name", R"([{"price": 3}])", "[]", "needs a \"name\""},
        {"empty name", "[]", R"([{"name": ""}])", "needs a \"name\""},
        {"negative price", R"([{"name": "A", "price": -1}])", "[]", "never negative"},
        {"unknown field", "[]", R"([{"name": "X", "colour": 1}])", "unknown field 'colour'"},
        {"unknown kind", "[]", R"([{"name": "X", "type": "Hat"}])", "type"},
        {"not a list", R"({"name": "A"})", "[]", "expected a list"},
    };
    for (auto& c : cases) {
        // Uses Build and not MakeShop, because MakeShop expects success and would record a failure
        // of its own.
        eng::BuildResult r = Build(nlohmann::json::parse(c.characters), nlohmann::json::parse(c.items));
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.Message().find(c.message), std::string::npos) << c.name << ": " << r.Message();
        EXPECT_NE(r.Message().find("ShopSystem."), std::string::npos) << r.Message();  // names the field
    }
    // The same name in both catalogues is fine: each has its own flag.
    EXPECT_TRUE(
        Build(nlohmann::json::parse(R"([{"name": "Gold"}])"), nlohmann::json::parse(R"([{"name": "Gold"}])"))
            .ok());
}

TEST_F(ShopTest, ASecondShopLeavesButStillLoads) {
    ShopSystem& first = MakeShop();
    // Written after the first shop has loaded, so only the loading of the second can turn this
    // text back into 0.
    prefs().SetString("coins", "garbage");
    eng::BuildResult r = Build(Characters(), Items());
    ASSERT_TRUE(r.ok()) << r.Message();
    EXPECT_TRUE(r.roots.at(0)->destroying());  // the newcomer leaves
    Step();
    // After a full frame the shared pointer still names the first shop, so the newcomer's
    // departure did not clear it.
    EXPECT_EQ(ShopSystem::Instance.get(), &first);
    EXPECT_EQ(prefs().GetInt("coins", -1), 0);  // but it loaded and wrote a clean balance back
}

// A child buys character after character and is killed mid-loop: every
// coin spent is matched by an unlocked character, nothing more or less.
TEST_F(ShopTest, KillBetweenChargeAndUnlockLosesNothing) {
    nlohmann::json many = nlohmann::json::array();
    // At a price of 1 each, the coins spent equal the number of characters unlocked, so one
    // subtraction checks the whole run. The starting balance far exceeds the 400 needed, so no
    // purchase is refused for lack of coins.
    for (int i = 0; i < 400; ++i) many.push_back({{"name", "c" + std::to_string(i)}, {"price", 1}});
    const int start = 100000;
    prefs().SetInt("coins", start);
    Preferences::Close();  // the child opens its own connection
    const KilledChild child = KillMidWork(30, [&](const auto& report) {
        Preferences::Open(dir.path);
        ShopSystem& shop = MakeShop(many, nlohmann::json::array());
        for (int32_t i = 0; i < 400; ++i) {
            shop.BuyCharacter(shop.characters[i]);
            // Leaves the child at once with its own status if a purchase did not unlock, without
            // running destructors or exit handlers.
            if (!shop.characters[i].isUnlocked) _exit(3);
            // Sent only after the purchase has returned, so a reported index stands for a finished
            // one. The kill may fall between a purchase and its report.
            report(i);
        }
    });
    ASSERT_TRUE(child.killed) << child.how;
    const std::vector<int32_t>& reported = child.reported;
    ASSERT_GE(reported.size(), 30u);

    Preferences::Open(dir.path);
    rt->NewEmptyScene();
    ShopSystem& shop = MakeShop(many, nlohmann::json::array());
    const int owned = static_cast<int>(shop.UnlockedCharacters().size());
    // Indexes start at 0, so a last report of 29 means at least 30 owned. More is allowed, because
    // the final purchase may have been stored but not yet reported.
    EXPECT_GE(owned, reported.back() + 1);
    // The central check: with 42 owned the balance must be 99958. A charge without its unlock
    // would leave fewer coins, and an unlock without its charge more.
    EXPECT_EQ(shop.Coins(), start - owned);
    ASSERT_GT(owned, 0);
    // Purchases run in index order and each selects its character, so the stored selection must be
    // the last one owned. A selection one step behind would show that it was saved apart from the
    // flag.
    EXPECT_EQ(prefs().GetString("selectedCharacter"), "c" + std::to_string(owned - 1));
    EXPECT_EQ(Names(shop.UnlockedCharacters()).back(), "c" + std::to_string(owned - 1));  // in order, no gap
}

TEST_F(ShopTest, LooksFollowTheStoredSelection) {
    shop::ReloadLooks();
    const shop::Outfit fallback = shop::DefaultOutfit();
    // No shop exists in the scene yet, so up to the DeleteAll below the looks come straight from
    // the stored names.
    EXPECT_EQ(shop::SelectedOutfit().jacket, fallback.jacket);  // nothing selected
    EXPECT_FALSE(shop::SelectedCrosshairColor());

    prefs().SetString("selectedCharacter", "Night Ops");
    prefs().SetString("selectedItem", "Red Dot");
    // Stops the test if the look table lacks this name, because the next line dereferences the
    // result.
    ASSERT_TRUE(shop::OutfitOf("Night Ops"));
    EXPECT_EQ(shop::SelectedOutfit().jacket, shop::OutfitOf("Night Ops")->jacket);
    ASSERT_TRUE(shop::SelectedCrosshairColor());
    EXPECT_EQ(*shop::SelectedCrosshairColor(), shop::ItemLookOf("Red Dot")->color);
    prefs().SetString("selectedItem", "Gold Star");  // a charm: no crosshair colour
    EXPECT_FALSE(shop::SelectedCrosshairColor());
    prefs().SetInt("selectedCharacter", 5);  // garbage: the default, with a warning
    EXPECT_EQ(shop::SelectedOutfit().jacket, fallback.jacket);

    // With a shop in the scene its selection counts: a new player wears the first entries.
    prefs().DeleteAll();
    MakeShop(nlohmann::json::parse(R"([{"name": "Arctic Ranger"}, {"name": "Recruit"}])"),
             nlohmann::json::parse(R"([{"name": "Ice Sight", "type": "Crosshair"}])"));
    // Nothing is stored at this point, so the outfit can only come from the shop, whose selection
    // read unlocks and stores its first entry. That is how the key checked below gets its value.
    EXPECT_EQ(shop::SelectedOutfit().jacket, shop::OutfitOf("Arctic Ranger")->jacket);
    EXPECT_EQ(*shop::SelectedCrosshairColor(), shop::ItemLookOf("Ice Sight")->color);
    EXPECT_EQ(prefs().GetString("selectedCharacter"), "Arctic Ranger");

    // Dressing goes by part names; other parts keep their material.
    GameObject& soldier = rt->scene().CreateObject("Soldier");
    for (const char* part : {"Helmet", "Torso", "LeftLeg", "Boots", "Head", "Rifle"}) {
        GameObject& p = rt->scene().CreateObject(part, &soldier.transform());
        // Each part gets a material of its own, so colouring one cannot show up on another.
        p.AddComponent<MeshRenderer>().SetSharedMaterial(std::make_shared<Material>());
    }
    const shop::Outfit o = *shop::OutfitOf("Gold Commander");
    // The result counts the parts that were coloured: six were created, and the rifle is not
    // clothing, which leaves 5.
    EXPECT_EQ(shop::DressSoldier(soldier, o), 5);
    auto colour = [&](const char* n) {
        return rt->scene().Find(n)->GetComponent<MeshRenderer>()->material().color();
    };
    EXPECT_EQ(colour("Helmet"), o.helmet);
    EXPECT_EQ(colour("LeftLeg"), o.trousers);
    EXPECT_EQ(colour("Head"), o.skin);
    // Compared with a newly made material, which shows that the rifle's colour was not touched.
    EXPECT_EQ(colour("Rifle"), Material().color());

    // The same from data, one component on the model's root.
    eng::BuildResult r = eng::BuildObjects(rt->scene(), nlohmann::json::parse(R"({"objects": [
        {"name": "Model", "components": [{"type": "SoldierOutfit", "character": "Navy Diver"}],
         "children": [{"name": "Jacket", "components": [{"type": "MeshRenderer"}]}]}]})"),
                                           "<outfit>");
    ASSERT_TRUE(r.ok()) << r.Message();
    Step();
    // The model has a single named part with a renderer, so exactly one is dressed.
    EXPECT_EQ(r.roots[0]->GetComponent<SoldierOutfit>()->dressed(), 1);
    EXPECT_EQ(rt->scene().Find("Jacket")->GetComponent<MeshRenderer>()->material().color(),
              shop::OutfitOf("Navy Diver")->jacket);
}

}  // namespace
