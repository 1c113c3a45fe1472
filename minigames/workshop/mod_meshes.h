// The mods of the workshop as meshes, in the style of the shared weapon
// models (weapons/weapon_models.h): side-view outlines extruded into
// bevelled slabs, front face towards -Z, in the rifle's units (about 1 unit
// = 1/2.2 of a rifle's length), each centred on its own box so its origin is
// its middle. Mesh asset ids: "workshop/mod/<scope|muzzle|grip|magazine>".
// The magazine is the rifle's own, re-centred.
#pragma once

#include <string>
#include <vector>

namespace workshop {

const std::vector<std::string>& ModNames();
// Puts the mod meshes into eng::Assets (made once; later calls put the same ones back).
void RegisterModMeshes();

}  // namespace workshop
