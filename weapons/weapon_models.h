// The game's weapons as meshes: side-view outlines of each part extruded
// into bevelled slabs (eng::ExtrudeOutline).
//
// Every weapon is modelled muzzle to the right (+X), y up, centred on its
// bounding box, front face towards -Z (a default camera), about 2.2 units
// long for the long guns and 0.75 for the pistol. All parts of one weapon
// share one texture layout: a planar map over the whole weapon's outline,
// front faces in v 0..0.5 and back faces in v 0.5..1, one scale for x and y
// (skins are not stretched), no two surface points on the same texel. So a
// skin looks continuous across the parts, and the whole weapon can be painted
// as one mesh ("full").
//
// Mesh asset ids: "weapon/<name>/<part>" for each part and
// "weapon/<name>/full" for all parts in one mesh, e.g. "weapon/rifle/body".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace weapons {

enum class WeaponKind { Rifle, Pistol, Shotgun, MachineGun };

struct PartOutline {
    std::string part;               // "body", "barrel", "stock", "magazine"
    std::vector<eng::Vec2> outline;  // side view, before centring
    float depth = 0.1f;             // thickness along Z
    float bevel = 0.015f;
};

// "rifle", "pistol", "shotgun", "machinegun".
const char* WeaponName(WeaponKind kind);
const std::vector<WeaponKind>& AllWeapons();
// The parts of a weapon, body first (the pistol has no stock).
const std::vector<PartOutline>& WeaponParts(WeaponKind kind);
// The weapon's outline box after centring (x, y), from all its parts.
eng::Vec2 WeaponSize(WeaponKind kind);
// True when the side-view point (x, y), in centred weapon space, lies
// inside some part's outline.
bool InsideSilhouette(WeaponKind kind, eng::Vec2 point);

// Built meshes (made once, shared). nullptr for a part the weapon lacks.
std::shared_ptr<eng::Mesh> PartMesh(WeaponKind kind, const std::string& part);
std::shared_ptr<eng::Mesh> FullMesh(WeaponKind kind);

// Mesh asset id of a part, "weapon/rifle/body"; part "full" for the whole weapon.
std::string MeshId(WeaponKind kind, const std::string& part);

}  // namespace weapons
