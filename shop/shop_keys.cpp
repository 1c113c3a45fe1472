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

// Widgets read the balance every frame: the same complaint is written once
// until the stored value changes.
void WarnOnce(const std::string& text) {
    static std::string last;
    if (text == last) return;
    last = text;
    if (!text.empty()) eng::log::Warning(text);
}

}  // namespace

std::string Printable(const std::string& stored, size_t max) {
    std::string text = stored.substr(0, max);
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
    return text;
}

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
        WarnOnce("shop: the stored coin balance is not a number ('" + Printable(p.GetString(kCoinsKey)) +
                 "'); reading 0 coins");
        return 0;
    }
    if (*v < 0) {
        WarnOnce("shop: the stored coin balance is negative (" + std::to_string(*v) + "); reading 0 coins");
        return 0;
    }
    WarnOnce("");  // a good value: the next bad one is reported again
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
