/*
 * Turns a chosen skin id into a small JSON record in the preferences, and turns that record back
 * into a texture. Reading runs through a chain: fetch the text, parse it, check the id against the
 * skin list, then ask the assets for the texture. A failing step ends the chain with null and a
 * reason, which the logging reader turns into an info line.
 */
#include "weapons/stored_skin.h"

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/services/json_record.h"
#include "platform/services/preferences.h"
#include "weapons/looks.h"

namespace weapons {

namespace {
constexpr const char* kMember = "mainTexture";
void Say(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}
}  // namespace

std::string SkinRecordJson(const std::string& skinId) { return eng::WriteSingleStringMember(kMember, skinId); }

std::optional<std::string> ReadSkinRecord(const std::string& text, std::string* why) {
    if (text.empty()) {
        Say(why, "nothing stored");
        return std::nullopt;
    }
    std::optional<std::string> id = eng::ReadSingleStringMember(text, kMember);
    if (!id) {
        Say(why, "not a record with the single member \"mainTexture\"");
        return std::nullopt;
    }
    // Checked before the id is handed on, so the asset lookup in ResolveSkinRecord sees listed
    // skins only.
    if (!IsSkinId(*id)) {
        Say(why, "\"" + *id + "\" is not a weapon skin");
        return std::nullopt;
    }
    return id;
}

std::shared_ptr<eng::Texture2D> ResolveSkinRecord(const std::string& text, std::string* why) {
    std::optional<std::string> id = ReadSkinRecord(text, why);
    if (!id) return nullptr;
    std::string err;
    auto tex = eng::Assets::Get<eng::Texture2D>(*id, &err);
    // A listed skin can still fail to load; the asset error is then added to the reason and the
    // null is returned.
    if (!tex) Say(why, "skin \"" + *id + "\" is not available: " + err);
    return tex;
}

std::shared_ptr<eng::Texture2D> LoadStoredSkin(std::string* why) {
    eng::Preferences& prefs = eng::Preferences::Get();
    if (!prefs.HasKey(kWeaponTextureKey)) {
        // LoadStoredSkinAndLog compares against this exact phrase, as used here and for empty text
        // in ReadSkinRecord. Changing one spelling alone would change which line is logged.
        Say(why, "nothing stored");
        return nullptr;
    }
    return ResolveSkinRecord(prefs.GetString(kWeaponTextureKey, ""), why);
}

std::shared_ptr<eng::Texture2D> LoadStoredSkinAndLog() {
    std::string why;
    auto tex = LoadStoredSkin(&why);
    if (tex)
        eng::log::Info("stored weapon texture: " + eng::Assets::IdOf(tex.get()));
    else if (why == "nothing stored")
        eng::log::Info("no stored weapon texture");
    else
        eng::log::Info("no stored weapon texture (" + why + ")");
    return tex;
}

bool StoreSkin(const std::string& skinId) {
    // The same test as on reading, so a record written here passes the id check when read back
    // with the same skin list.
    if (!IsSkinId(skinId)) {
        eng::log::Error("weapon texture not stored: \"" + skinId + "\" is not a weapon skin");
        return false;
    }
    if (!eng::Preferences::Get().SetString(kWeaponTextureKey, SkinRecordJson(skinId))) {
        eng::log::Error("weapon texture not stored: the preference store refused it");
        return false;
    }
    return true;
}

}  // namespace weapons
