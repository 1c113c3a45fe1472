// The skin the gun-cleaning level stored, as the levels that dress a weapon
// read it back.
//
// Stored form, under the preference key "WeaponTexture": compact JSON with
// the single member "mainTexture" holding the skin's stable asset id,
//   {"mainTexture":"tex/camo/forest"}
// The id is resolved through eng::Assets only, and only when it is one of
// SkinIds(): text that is not exactly that record, a path, or an id that is
// not a skin counts as no record. Nothing named in storage is ever opened.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/render/texture.h"

namespace weapons {

inline constexpr const char* kWeaponTextureKey = "WeaponTexture";

// {"mainTexture":"<skinId>"}.
std::string SkinRecordJson(const std::string& skinId);
// The skin id held by a stored record, or nullopt (with the reason in `why`).
std::optional<std::string> ReadSkinRecord(const std::string& text, std::string* why = nullptr);
// The skin texture of a stored record, or nullptr (with the reason in `why`).
std::shared_ptr<eng::Texture2D> ResolveSkinRecord(const std::string& text, std::string* why = nullptr);

// Reads "WeaponTexture" from the preference store and resolves it; nullptr
// when nothing usable is stored ("nothing stored" or the reason in `why`).
std::shared_ptr<eng::Texture2D> LoadStoredSkin(std::string* why = nullptr);
// The reader's side in one call: LoadStoredSkin plus one info line, either
// "stored weapon texture: <id>" or "no stored weapon texture" (with the
// reason when something unusable was stored). Keep the weapon's own look on
// nullptr.
std::shared_ptr<eng::Texture2D> LoadStoredSkinAndLog();

// Stores the record of `skinId` under "WeaponTexture". False, with an error
// line, when the id is not a skin or the store refused (the old value stays).
bool StoreSkin(const std::string& skinId);

}  // namespace weapons
