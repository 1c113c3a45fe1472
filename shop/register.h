// The shop's components: ShopSystem (coins, catalogues, selection),
// CoinBalance and CoinReward (coins on screen, coins for a win) and
// StoreScreen (the store panel's content); the Item.ItemType names; the
// store's icons in eng::Assets.
#pragma once

namespace eng {
class Registry;
}

void RegisterShopComponents(eng::Registry& r);
