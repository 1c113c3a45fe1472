// How the shop's entries look: the outfit colours of each character
// (soldier outfits) and the colour of each item, from the data file
// assets/shop/looks.json (asset "shop/looks"), keyed by entry name.
//
// Levels dress their soldier and crosshair with one call each. The
// selection is the scene's ShopSystem's (a new player owns and uses the
// first entries), or the stored one when the scene has no shop:
//
//   shop::DressSoldier(soldierRoot, shop::SelectedOutfit());
//   if (auto c = shop::SelectedCrosshairColor()) crosshairRenderer.material().SetColor(*c);
//
// An unknown name, no selection or an unreadable look file gives the
// default outfit / no crosshair colour (the level keeps its own look).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace shop {

struct Outfit {
    eng::Color helmet;    // helmet, cap or beret
    eng::Color jacket;    // torso and arms
    eng::Color trousers;  // legs
    eng::Color boots;     // boots and gloves
    eng::Color gear;      // vest, belt, straps
    eng::Color skin;      // face and hands

    // The colour for a part of a soldier model, by the part object's name
    // (case-insensitive; the first word that matches): "helmet"/"cap"/"hat",
    // "jacket"/"torso"/"body"/"arm", "trouser"/"leg"/"pants", "boot"/"glove"/
    // "foot", "vest"/"gear"/"belt"/"strap", "head"/"face"/"hand"/"skin".
    // nullopt for any other name (that part keeps its material).
    std::optional<eng::Color> ForPart(std::string_view part_name) const;
};

// The look of an item: a crosshair colour, or a charm's colour and shape.
struct ItemLook {
    enum class Shape { Crosshair, Star, Skull, Clover };
    Shape shape = Shape::Crosshair;
    eng::Color color = eng::Color::White();
};

// Olive field uniform; worn when nothing is selected.
Outfit DefaultOutfit();
std::optional<Outfit> OutfitOf(const std::string& character_name);
std::optional<ItemLook> ItemLookOf(const std::string& item_name);

// The outfit of the selected character, or the default.
Outfit SelectedOutfit();
// The colour of the selected item when it is a crosshair; nullopt otherwise.
std::optional<eng::Color> SelectedCrosshairColor();

// Sets the main colour of every MeshRenderer under `root` (itself included,
// inactive parts too) whose object name names a part (Outfit::ForPart).
// Returns how many renderers were dressed.
int DressSoldier(eng::GameObject& root, const Outfit& outfit);

// Reads the look file again (after assets changed; tests).
void ReloadLooks();

}  // namespace shop

// Dresses its object's soldier model (DressSoldier) when it starts: in the
// outfit of `character`, or of the selected character when that is empty.
// The hookup in data is one line: {"type": "SoldierOutfit"}.
class SoldierOutfit : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "SoldierOutfit";

    std::string character;  // "" = the selected character

    void Start() override;
    // Renderers dressed by the last Start.
    int dressed() const { return dressed_; }

  private:
    int dressed_ = 0;
};
