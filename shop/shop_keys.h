// The shop's preference keys and defensive reads of them. Stored values may
// be anything (an older build, a hand-edited file): a value of the wrong
// kind or out of range reads as the safe value with a warning.
#pragma once

#include <optional>
#include <string>

namespace shop {

inline constexpr const char* kCoinsKey = "coins";
inline constexpr const char* kSelectedCharacterKey = "selectedCharacter";
inline constexpr const char* kSelectedItemKey = "selectedItem";

// "shop.character.<name>" / "shop.item.<name>": 1 once unlocked.
std::string CharacterFlagKey(const std::string& name);
std::string ItemFlagKey(const std::string& name);
// "shop.won.<level id>": 1 once that level has been won (the first-win bonus).
std::string LevelWonKey(const std::string& level_id);

// The stored balance: 0 when absent; 0 with a warning when it is not an
// integer or is negative.
int ReadCoins();
// An unlock flag: true when an integer other than 0 is stored; a value of
// another kind reads as locked with a warning.
bool ReadFlag(const std::string& key);
// A stored selection name: nullopt when absent; nullopt with a warning when
// it is not a string or is empty (the caller decides what to drop).
std::optional<std::string> ReadSelection(const char* key, bool* garbage = nullptr);

// A stored text made fit for one log line: control characters become '?',
// and it is cut to `max` bytes.
std::string Printable(const std::string& stored, size_t max = 40);

}  // namespace shop
