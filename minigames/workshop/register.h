#pragma once

namespace eng {
class Registry;
}

// WeaponControl and the range's props (ShotTracer, RangeTarget,
// TimedDestroy, WeaponPicker); the mod fitting's GamePlay, MatchControl,
// WeaponModControl, DragHint and the `Weapon` data asset's resolver;
// GlitchControl. Also puts the shared weapon meshes into the catalogue.
// Call once after eng::RegisterPlatformComponents().
void RegisterWorkshopComponents(eng::Registry& r);
