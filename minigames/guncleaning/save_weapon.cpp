/*
 * Converts the applied skin between a texture and its stored JSON text, leaving the record format
 * to the stored-skin helpers.
 */
#include "minigames/guncleaning/save_weapon.h"

#include "platform/core/assets.h"
#include "weapons/looks.h"
#include "weapons/stored_skin.h"

std::string SaveWeapon::ToJson() const {
    const std::string id = mainTexture ? eng::Assets::IdOf(mainTexture.get()) : std::string();
    // A null texture ends here too, through its empty id.
    if (id.empty() || !weapons::IsSkinId(id)) return {};
    return weapons::SkinRecordJson(id);
}

std::optional<SaveWeapon> SaveWeapon::FromJson(const std::string& text, std::string* why) {
    auto tex = weapons::ResolveSkinRecord(text, why);
    if (!tex) return std::nullopt;
    return SaveWeapon(tex);
}
