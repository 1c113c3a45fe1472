#include "shop/shop_keys.h"

#include <climits>

#include "platform/core/log.h"
#include "platform/services/preferences.h"

namespace shop {
namespace {

// The stored integer, or nullopt when the key holds something else. GetInt
// gives its default for a value of another kind, so two reads with
// different defaults tell a stored INT_MIN from a string.
std::optional<int> StoredInt(const std::string& key) {
    eng::Preferences& p = eng::Preferences::Get();
    int a = p.GetInt(key, INT_MIN);
    if (a != INT_MIN) return a;
    if (p.GetInt(key, 0) == INT_MIN) return INT_MIN;
    return std::nullopt;
}

}  // namespace

std::string CharacterFlagKey(const std::string& name) {
    return "shop.character." + name;
}
std::string ItemFlagKey(const std::string& name) {
    return "shop.item." + name;
}
std::string LevelWonKey(const std::string& level_id) {
    return "shop.won." + level_id;
}

int ReadCoins() {
    eng::Preferences& p = eng::Preferences::Get();
    if (!p.HasKey(kCoinsKey)) return 0;
    std::optional<int> v = StoredInt(kCoinsKey);
    if (!v) {
        eng::log::Warning("shop: the stored coin balance is not a number; reading 0 coins");
        return 0;
    }
    if (*v < 0) {
        eng::log::Warning("shop: the stored coin balance is negative (" + std::to_string(*v) +
                          "); reading 0 coins");
        return 0;
    }
    return *v;
}

bool ReadFlag(const std::string& key) {
    eng::Preferences& p = eng::Preferences::Get();
    if (!p.HasKey(key)) return false;
    std::optional<int> v = StoredInt(key);
    if (!v) {
        eng::log::Warning("shop: '" + key + "' does not hold a number; the entry reads as locked");
        return false;
    }
    return *v != 0;
}

std::optional<std::string> ReadSelection(const char* key, bool* garbage) {
    if (garbage) *garbage = false;
    eng::Preferences& p = eng::Preferences::Get();
    if (!p.HasKey(key)) return std::nullopt;
    // GetString gives its default for a value of another kind.
    const std::string a = p.GetString(key, "\x01");
    if (a == "\x01" && p.GetString(key, "\x02") == "\x02") {
        eng::log::Warning(std::string("shop: '") + key + "' does not hold a name; it reads as no selection");
        if (garbage) *garbage = true;
        return std::nullopt;
    }
    if (a.empty()) {
        eng::log::Warning(std::string("shop: '") + key + "' holds an empty name; it reads as no selection");
        if (garbage) *garbage = true;
        return std::nullopt;
    }
    return a;
}

}  // namespace shop
