// Services bring no component types: preferences, analytics, vibration,
// random, JSON records and the trace are reached through their headers.
#pragma once

namespace eng {
class Registry;
// Nothing to register today; kept so every module has the same entry point.
inline void RegisterServicesComponents(Registry&) {}
}  // namespace eng
