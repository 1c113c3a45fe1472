/*
 * Turns shop entry names into colours and paints soldier models with them. The look file is parsed
 * once into a cache that the lookups share; ReloadLooks empties it, so the next lookup parses
 * again. A selection goes from the scene's ShopSystem, or from the stored preference, to a name,
 * and through the cache to an outfit or a crosshair colour. DressSoldier matches object names to
 * the parts of an outfit, and SoldierOutfit runs that chain when its object starts.
 */
#include "shop/looks.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/data/asset_db.h"
#include "platform/render/mesh_renderer.h"
#include "shop/shop_keys.h"
#include "shop/shop_system.h"

namespace shop {
namespace {

constexpr const char* kLooksId = "shop/looks";

struct Looks {
    // True once a read was tried, even if it failed; the maps are then empty and lookups find
    // nothing.
    bool loaded = false;
    std::map<std::string, Outfit> outfits;
    std::map<std::string, ItemLook> items;
};

Looks& Cache() {
    static Looks looks;
    return looks;
}

bool ReadShape(const nlohmann::json& j, ItemLook::Shape& out) {
    if (!j.is_string()) return false;
    static const std::pair<const char*, ItemLook::Shape> names[] = {{"Crosshair", ItemLook::Shape::Crosshair},
                                                                    {"Star", ItemLook::Shape::Star},
                                                                    {"Skull", ItemLook::Shape::Skull},
                                                                    {"Clover", ItemLook::Shape::Clover}};
    for (auto& [n, s] : names)
        if (j.get<std::string>() == n) {
            out = s;
            return true;
        }
    return false;
}

// Reads the look file once. Bad entries are left out with a warning naming
// them; the rest of the file still counts.
const Looks& Get() {
    Looks& l = Cache();
    if (l.loaded) return l;
    // Set before the read, so a missing or broken file costs one attempt and one warning, not one
    // for each lookup.
    l.loaded = true;
    std::string error;
    auto doc = eng::data::ReadJson(kLooksId, error);
    if (!doc) {
        eng::log::Warning("shop: the looks of the shop's entries could not be read (" + error +
                          "); everything wears the default look");
        return l;
    }
    auto warn = [](const std::string& what) {
        eng::log::Warning("shop: " + std::string(kLooksId) + ": " + what);
    };
    if (auto it = doc->find("characters"); it != doc->end() && it->is_object()) {
        for (auto& [name, def] : it->items()) {
            // Starting from the default lets an entry name only some parts: one with just "helmet"
            // keeps the default jacket, trousers, boots, gear and skin.
            Outfit o = DefaultOutfit();
            std::pair<const char*, eng::Color*> parts[] = {{"helmet", &o.helmet},     {"jacket", &o.jacket},
                                                           {"trousers", &o.trousers}, {"boots", &o.boots},
                                                           {"gear", &o.gear},         {"skin", &o.skin}};
            bool ok = def.is_object();
            for (auto& [key, colour] : parts) {
                if (!ok || !def.contains(key)) continue;
                std::string err = eng::codec::ReadColor(def[key], *colour);
                if (!err.empty()) {
                    warn("character '" + name + "' " + key + ": " + err + "; it wears the default look");
                    // The first bad colour ends the reading of this entry: it gets one warning and
                    // is not stored, even if its other colours were fine.
                    ok = false;
                }
            }
            if (ok)
                l.outfits[name] = o;
            else if (!def.is_object())
                warn("character '" + name + "' is not an object; it wears the default look");
        }
    }
    if (auto it = doc->find("items"); it != doc->end() && it->is_object()) {
        for (auto& [name, def] : it->items()) {
            // Without a "shape" the look stays a Crosshair, so SelectedCrosshairColor will use its
            // colour.
            ItemLook look;
            std::string err = def.is_object() && def.contains("color")
                                  ? eng::codec::ReadColor(def["color"], look.color)
                                  : std::string("needs a \"color\"");
            if (err.empty() && def.contains("shape") && !ReadShape(def["shape"], look.shape))
                err = "unknown shape " + eng::codec::Describe(def["shape"]) +
                      " (Crosshair, Star, Skull, Clover)";
            if (err.empty())
                l.items[name] = look;
            else
                warn("item '" + name + "': " + err + "; it has no look");
        }
    }
    return l;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 0x7f have where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

std::optional<eng::Color> Outfit::ForPart(std::string_view part_name) const {
    const std::string n = Lower(part_name);
    struct Part {
        // Room for five words and the nullptr; the search loop stops at nothing else, so a sixth
        // word would send it past the array.
        const char* words[6];  // ends at the first nullptr
        const eng::Color* colour;
    };
    // Row order decides when a name holds words of several parts: "ChestStrap" meets "strap" in
    // the gear row before "chest" in the jacket row, so it takes the gear colour. Words match
    // anywhere in the name and must be lower case here, since the name was lowered first.
    const Part table[] = {
        {{"helmet", "cap", "hat", "beret", nullptr}, &helmet},
        {{"vest", "gear", "belt", "strap", nullptr}, &gear},
        {{"boot", "glove", "foot", nullptr}, &boots},
        {{"trouser", "leg", "pants", nullptr}, &trousers},
        {{"head", "face", "hand", "skin", nullptr}, &skin},
        {{"jacket", "torso", "body", "arm", "chest", nullptr}, &jacket},
    };
    for (const Part& p : table)
        for (const char* const* w = p.words; *w; ++w)
            if (n.find(*w) != std::string::npos) return *p.colour;
    return std::nullopt;
}

Outfit DefaultOutfit() {
    // Positional, in the order of Outfit's fields: helmet, jacket, trousers, boots, gear, skin.
    // Reordering the struct would swap colours without a compile error.
    return Outfit{{0.36f, 0.42f, 0.24f, 1}, {0.42f, 0.48f, 0.28f, 1}, {0.33f, 0.37f, 0.22f, 1},
                  {0.2f, 0.16f, 0.12f, 1},  {0.55f, 0.47f, 0.3f, 1},  {0.93f, 0.76f, 0.6f, 1}};
}

std::optional<Outfit> OutfitOf(const std::string& name) {
    const Looks& l = Get();
    auto it = l.outfits.find(name);
    if (it == l.outfits.end()) return std::nullopt;
    return it->second;
}

std::optional<ItemLook> ItemLookOf(const std::string& name) {
    const Looks& l = Get();
    auto it = l.items.find(name);
    if (it == l.items.end()) return std::nullopt;
    return it->second;
}

namespace {
// The selected entry's name: through the scene's shop when there is one (a
// new player then owns and uses the first entry), else as stored.
std::optional<std::string> SelectedName(bool character) {
    // These shop getters can write preferences: with no usable stored name they unlock and select
    // the first entry. Asking for a colour can therefore change the stored selection.
    if (ShopSystem* shop = ShopSystem::Instance.get()) {
        if (character) {
            if (Character* c = shop->SelectedCharacter()) return c->name;
        } else if (Item* i = shop->SelectedItem()) {
            return i->name;
        }
        return std::nullopt;
    }
    return ReadSelection(character ? kSelectedCharacterKey : kSelectedItemKey);
}
}  // namespace

Outfit SelectedOutfit() {
    if (auto name = SelectedName(true))
        if (auto o = OutfitOf(*name)) return *o;
    return DefaultOutfit();
}

std::optional<eng::Color> SelectedCrosshairColor() {
    if (auto name = SelectedName(false))
        if (auto look = ItemLookOf(*name); look && look->shape == ItemLook::Shape::Crosshair)
            return look->color;
    return std::nullopt;
}

int DressSoldier(eng::GameObject& root, const Outfit& outfit) {
    int n = 0;
    for (eng::MeshRenderer* r : root.GetComponentsInChildren<eng::MeshRenderer>(true)) {
        if (auto c = outfit.ForPart(r->gameObject().name())) {
            r->material().SetColor(*c);
            ++n;
        }
    }
    return n;
}

void ReloadLooks() {
    Cache() = Looks{};
}

}  // namespace shop

void SoldierOutfit::Start() {
    // Resolved even when character is set, since it is the fallback for a name without a look.
    shop::Outfit outfit = shop::SelectedOutfit();
    if (!character.empty()) {
        if (auto o = shop::OutfitOf(character)) {
            outfit = *o;
        } else {
            eng::log::Warning("SoldierOutfit on '" + gameObject().name() + "': no look for the character '" +
                              character + "'; it wears the selected one");
        }
    }
    dressed_ = shop::DressSoldier(gameObject(), outfit);
}
