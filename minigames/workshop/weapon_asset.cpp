/*
 * Builds a Weapon from its JSON file, turning the asset ids in it into shared assets. Loading is
 * strict: the first problem ends it with a null result and an error text, so a caller never
 * receives a half-filled weapon. Keys are checked as they are met, and the required one is looked
 * for at the end.
 */
#include "minigames/workshop/weapon_asset.h"

#include "platform/core/assets.h"
#include "platform/data/asset_db.h"

namespace {

// Appends the assets in list order and accepts an empty list. On failure the entries resolved so
// far remain in out, which does no harm here because the caller drops the whole weapon. Positions
// in errors count from 0.
template <class T>
bool ResolveList(const nlohmann::json& j, const std::string& where, std::vector<std::shared_ptr<T>>& out,
                 std::string& error) {
    if (!j.is_array()) {
        error = where + ": expected a list of asset ids";
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string()) {
            error = where + "[" + std::to_string(i) + "]: expected an asset id";
            return false;
        }
        std::string err;
        auto a = eng::Assets::Get<T>(j[i].get<std::string>(), &err);
        if (!a) {
            error = where + "[" + std::to_string(i) + "]: " + err;
            return false;
        }
        out.push_back(std::move(a));
    }
    return true;
}

}  // namespace

std::shared_ptr<Weapon> LoadWeaponAsset(const std::string& id, std::string& error) {
    auto doc = eng::data::ReadJson(id, error);
    if (!doc) return nullptr;
    const std::string file = eng::data::AssetRoot() + "/" + id + ".json";
    auto where = [&](const std::string& key) { return file + ": field '" + key + "'"; };
    if (!doc->is_object()) {
        error = file + ": a weapon file holds one object with at least \"stage\"";
        return nullptr;
    }
    auto w = std::make_shared<Weapon>();
    for (auto& [key, value] : doc->items()) {
        // Lets a file carry a note of any JSON type without tripping the unknown-key error.
        if (key == "comment") continue;
        if (key == "id" || key == "stage") {
            // The type is tested first, so 4.0 is refused even though it is whole. The upper limit
            // keeps the value well inside an int.
            if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 1000000) {
                error = where(key) + ": expected a whole number, 0 or more";
                return nullptr;
            }
            (key == "id" ? w->id : w->stage) = value.get<int>();
        } else if (key == "weaponName") {
            if (!value.is_string()) {
                error = where(key) + ": expected a string";
                return nullptr;
            }
            w->weaponName = value.get<std::string>();
        } else if (key == "weapon") {
            std::string err;
            // Get is not called for a value that is not a string, so err stays empty and the
            // general message is used.
            if (!value.is_string() || !(w->weapon = eng::Assets::Get<eng::Template>(value.get<std::string>(), &err))) {
                error = where(key) + ": " + (err.empty() ? "expected a template id" : err);
                return nullptr;
            }
        } else if (key == "weaponParts" || key == "weaponMods") {
            // Both lists hold templates and can share a call; materials need another element type
            // and so their own branch.
            if (!ResolveList(value, where(key), key == "weaponParts" ? w->weaponParts : w->weaponMods, error))
                return nullptr;
        } else if (key == "weaponMaterial") {
            if (!ResolveList(value, where(key), w->weaponMaterial, error)) return nullptr;
        } else {
            error = where(key) + ": unknown weapon key (known: id, stage, weaponName, weapon, weaponParts, "
                                 "weaponMaterial, weaponMods)";
            return nullptr;
        }
    }
    // A stage of 0 is valid and is also the default, so only the document can tell whether the key
    // was given.
    if (!doc->contains("stage")) {
        error = where("stage") + ": missing (the number of mods to fit)";
        return nullptr;
    }
    return w;
}
