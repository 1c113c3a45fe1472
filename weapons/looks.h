// The looks a weapon can wear, as texture assets with stable ids.
//
// Skins are procedural textures of the renderer ("tex/camo/forest"...): the
// id names the pixels, so it is the same texture in every run. The stored
// skin ("WeaponTexture") holds one of these ids; nothing else is accepted
// from storage (see stored_skin.h).
#pragma once

#include <string>
#include <vector>

namespace weapons {

// A weapon before cleaning: gunmetal under mud, grease and dust.
inline constexpr const char* kDirtyLookId = "weapon/dirty";
// The same weapon cleaned: bare brushed gunmetal.
inline constexpr const char* kCleanLookId = "weapon/clean";

// Every skin, in a fixed order: camouflages, stripes, metal, gold.
const std::vector<std::string>& SkinIds();
bool IsSkinId(const std::string& id);

// Puts the weapon meshes ("weapon/<name>/<part>", see weapon_models.h) and
// the dirty and clean looks into eng::Assets. They are made at the first
// call (the looks' pixels only when first drawn or read); later calls put
// the same objects back (after Assets::ClearCache).
// Call after the platform's registration, before any scene that names these
// assets loads.
void RegisterWeaponAssets();

}  // namespace weapons
