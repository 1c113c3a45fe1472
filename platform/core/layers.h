// The 32 physics layers, named in project data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace eng::Layers {

inline constexpr int kCount = 32;
inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;  // named "Ignore Raycast"

// Index of a named layer, or -1.
int Index(std::string_view name);
const std::string& Name(int index);
void SetName(int index, std::string name);
// Back to the built-in names (Default, TransparentFX, Ignore Raycast, Water, UI).
void Reset();
// Every layer but "Ignore Raycast".
inline constexpr uint32_t kDefaultRaycastMask = ~(1u << kIgnoreRaycast);
// Mask of the named layers; unknown names are ignored.
uint32_t Mask(std::initializer_list<std::string_view> names);

}  // namespace eng::Layers
