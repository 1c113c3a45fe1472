/*
 * Makes the shop's components known to the registry under the names that scene data uses, and ties
 * those names to C++ fields and operations. The strings are therefore part of the data format:
 * renaming one breaks the scenes that mention it, while the C++ member behind it can change its
 * name freely. The item type names and the icons are registered ahead of the components.
 */
#include "shop/register.h"

#include "platform/core/registry.h"
#include "shop/coins.h"
#include "shop/icons.h"
#include "shop/looks.h"
#include "shop/shop_system.h"
#include "shop/store_screen.h"

void RegisterShopComponents(eng::Registry& r) {
    // ReadItems casts the number found for a type name straight to Item::ItemType, so these
    // numbers must equal the enum's values; a new type needs a row here before data can name it.
    eng::EnumNames::Register<Item::ItemType>({{"Default", 0}, {"Crosshair", 1}, {"Charm", 2}});
    shop::RegisterShopIcons();

    // Awake loads the flags and the balance; scene buttons may call the
    // operations without arguments or with one integer (a price).
    r.Add<ShopSystem>("ShopSystem")
        .FieldFn("characters", [](ShopSystem& s, const eng::Json& j,
                                  eng::LoadContext& ctx) { return ReadCharacters(j, ctx, s.characters); })
        .FieldFn("items", [](ShopSystem& s, const eng::Json& j,
                             eng::LoadContext& ctx) { return ReadItems(j, ctx, s.items); })
        .Op("OpenRandomCharacter", &ShopSystem::OpenRandomCharacter)
        .Op("OpenRandomItem", &ShopSystem::OpenRandomItem)
        .Op("BuyRandomCharacter", &ShopSystem::BuyRandomCharacter)
        .Op("BuyRandomItem", &ShopSystem::BuyRandomItem);
    // An object without this field keeps the empty name and so wears the selected character's
    // outfit.
    r.Add<SoldierOutfit>("SoldierOutfit").Field("character", &SoldierOutfit::character);
    r.Add<CoinBalance>("CoinBalance").Field("countSeconds", &CoinBalance::countSeconds);
    r.Add<CoinReward>("CoinReward")
        .Field("winCoins", &CoinReward::winCoins)
        .Field("firstWinBonus", &CoinReward::firstWinBonus)
        .Field("amountText", &CoinReward::amountText)
        .Field("bonusText", &CoinReward::bonusText)
        .Field("flyingCoin", &CoinReward::flyingCoin)
        .Field("balance", &CoinReward::balance);
    r.Add<StoreScreen>("StoreScreen")
        .Field("charactersTab", &StoreScreen::charactersTab)
        .Field("itemsTab", &StoreScreen::itemsTab)
        .Field("charactersGrid", &StoreScreen::charactersGrid)
        .Field("itemsGrid", &StoreScreen::itemsGrid)
        .Field("randomButton", &StoreScreen::randomButton)
        .Field("randomPrice", &StoreScreen::randomPrice)
        .Field("hint", &StoreScreen::hint)
        .Field("effects", &StoreScreen::effects)
        .Field("randomCharacterPrice", &StoreScreen::randomCharacterPrice)
        .Field("randomItemPrice", &StoreScreen::randomItemPrice)
        .Op("ShowCharacters", &StoreScreen::ShowCharacters)
        .Op("ShowItems", &StoreScreen::ShowItems)
        .Op("BuyRandom", &StoreScreen::BuyRandom);
}
