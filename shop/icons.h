// The store's pictures, drawn on the CPU once and kept in eng::Assets:
// a bust of a soldier in an outfit, an item (crosshair or charm), the coin
// and the padlock. Ids: "shop/icon/coin", "shop/icon/lock",
// "shop/icon/character/<name>", "shop/icon/item/<name>".
#pragma once

#include <memory>
#include <string>

#include "platform/render/texture.h"
#include "shop/looks.h"

namespace shop {

inline constexpr int kIconSize = 160;  // pixels, square

std::shared_ptr<eng::Texture2D> DrawSoldierIcon(const Outfit& outfit);
std::shared_ptr<eng::Texture2D> DrawItemIcon(const ItemLook& look);
std::shared_ptr<eng::Texture2D> DrawCoinIcon();
std::shared_ptr<eng::Texture2D> DrawLockIcon();

// The icon of a catalogue entry (made on first use, then shared).
std::shared_ptr<eng::Texture2D> CharacterIcon(const std::string& name);
std::shared_ptr<eng::Texture2D> ItemIcon(const std::string& name);

// Puts the coin and the lock into eng::Assets (scene data names them), as
// generated assets that survive Assets::ClearCache; cheap to repeat.
void RegisterShopIcons();

}  // namespace shop
