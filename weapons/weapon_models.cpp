/*
 * Builds each weapon from hand-placed 2D outlines and keeps the result for the rest of the
 * process. The first question about a kind goes through Get to Build, which centres the outlines
 * on their common box, extrudes each part, gives it texture coordinates and appends it to a
 * whole-weapon mesh. Later calls read the cached entry, so outlines, size, silhouette test and
 * meshes share one coordinate space. Callers receive the shared mesh objects themselves, and a
 * change to one is seen by every holder.
 */
#include "weapons/weapon_models.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/core/log.h"
#include "platform/render/extrude.h"

namespace weapons {

using eng::Mesh;
using eng::Vec2;
using eng::Vec3;

namespace {

// Side views, muzzle to the right, in units; centred when built.
std::vector<PartOutline> RifleParts() {
    // Parts overlap slightly where they join: the barrel starts at x 0.79 while the body ends at
    // 0.80, and the stock starts at -0.43 inside the body's edge at -0.44. Moving one end without
    // the other can open a visible gap.
    return {
        {"body",
         {{-0.44f, 0.00f}, {-0.30f, 0.00f}, {-0.37f, -0.28f}, {-0.24f, -0.30f}, {-0.18f, -0.04f}, {-0.10f, -0.04f},
          {-0.04f, 0.00f}, {0.17f, 0.00f}, {0.30f, 0.02f}, {0.78f, 0.03f}, {0.80f, 0.05f}, {0.80f, 0.15f},
          {0.78f, 0.17f}, {0.30f, 0.17f}, {0.24f, 0.20f}, {-0.38f, 0.20f}, {-0.44f, 0.16f}},
         0.12f, 0.02f},
        {"barrel",
         {{0.79f, 0.075f}, {1.05f, 0.075f}, {1.05f, 0.06f}, {1.15f, 0.06f}, {1.15f, 0.135f}, {1.05f, 0.135f},
          {1.05f, 0.12f}, {0.79f, 0.12f}},
         0.06f, 0.012f},
        {"stock",
         {{-0.43f, 0.02f}, {-0.43f, 0.18f}, {-0.62f, 0.16f}, {-0.98f, 0.17f}, {-1.05f, 0.15f}, {-1.05f, -0.14f},
          {-0.98f, -0.16f}, {-0.90f, -0.10f}, {-0.62f, 0.00f}},
         0.10f, 0.02f},
        {"magazine",
         {{0.02f, 0.005f}, {0.17f, 0.005f}, {0.22f, -0.15f}, {0.29f, -0.30f}, {0.16f, -0.34f}, {0.09f, -0.19f},
          {0.04f, -0.07f}},
         0.08f, 0.015f},
    };
}

std::vector<PartOutline> PistolParts() {
    // The magazine reaches furthest left, to x -0.345, and the barrel furthest right, to 0.36.
    // They set the box, so moving either end shifts the centre of every part.
    return {
        {"body",
         {{-0.28f, 0.11f}, {-0.28f, 0.04f}, {-0.33f, -0.30f}, {-0.17f, -0.32f}, {-0.12f, -0.02f}, {-0.04f, -0.07f},
          {0.08f, -0.07f}, {0.10f, 0.02f}, {0.30f, 0.04f}, {0.30f, 0.11f}},
         0.10f, 0.015f},
        {"barrel",
         {{-0.33f, 0.10f}, {0.36f, 0.10f}, {0.36f, 0.24f}, {-0.29f, 0.25f}, {-0.33f, 0.21f}},
         0.09f, 0.015f},
        {"magazine",
         {{-0.335f, -0.295f}, {-0.165f, -0.315f}, {-0.16f, -0.36f}, {-0.345f, -0.34f}},
         0.08f, 0.01f},
    };
}

std::vector<PartOutline> ShotgunParts() {
    // The box runs from -1.15 to 1.15 in x and from -0.17 to 0.17 in y, so centring leaves these
    // points practically where they are.
    return {
        {"body",
         {{-0.47f, 0.00f}, {-0.32f, 0.00f}, {-0.30f, -0.09f}, {-0.14f, -0.09f}, {-0.10f, 0.00f}, {0.05f, 0.00f},
          {0.05f, 0.17f}, {-0.47f, 0.17f}},
         0.12f, 0.02f},
        {"barrel", {{0.04f, 0.095f}, {1.15f, 0.095f}, {1.15f, 0.155f}, {0.04f, 0.155f}}, 0.06f, 0.012f},
        {"stock",
         {{-0.46f, 0.02f}, {-0.46f, 0.16f}, {-1.10f, 0.12f}, {-1.15f, 0.10f}, {-1.15f, -0.16f}, {-1.08f, -0.17f}},
         0.10f, 0.02f},
        {"magazine",
         {{0.04f, 0.035f}, {0.25f, 0.035f}, {0.25f, 0.00f}, {0.60f, 0.00f}, {0.60f, 0.035f}, {0.95f, 0.035f},
          {0.95f, 0.09f}, {0.04f, 0.09f}},
         0.07f, 0.015f},
    };
}

std::vector<PartOutline> MachineGunParts() {
    // The box is 2.43 by 0.62, with its centre at (0.065, 0.01). The raised top of the body, at y
    // 0.32, sets the upper edge.
    return {
        {"body",
         {{-0.52f, 0.00f}, {-0.30f, 0.00f}, {-0.36f, -0.28f}, {-0.22f, -0.30f}, {-0.16f, -0.02f}, {0.40f, 0.00f},
          {0.40f, 0.24f}, {0.20f, 0.24f}, {0.16f, 0.32f}, {-0.06f, 0.32f}, {-0.10f, 0.24f}, {-0.52f, 0.24f}},
         0.14f, 0.02f},
        {"barrel",
         {{0.39f, 0.05f}, {0.90f, 0.05f}, {0.90f, 0.09f}, {1.20f, 0.09f}, {1.20f, 0.07f}, {1.28f, 0.07f},
          {1.28f, 0.15f}, {1.20f, 0.15f}, {1.20f, 0.13f}, {0.90f, 0.13f}, {0.90f, 0.17f}, {0.39f, 0.17f}},
         0.08f, 0.015f},
        {"stock",
         {{-0.51f, 0.00f}, {-0.51f, 0.20f}, {-1.15f, 0.16f}, {-1.15f, -0.10f}, {-1.05f, -0.12f}, {-0.70f, -0.02f}},
         0.11f, 0.02f},
        {"magazine",
         {{0.02f, 0.01f}, {0.30f, 0.01f}, {0.30f, -0.22f}, {0.26f, -0.27f}, {0.06f, -0.27f}, {0.02f, -0.22f}},
         0.12f, 0.02f},
    };
}

// Even-odd rule: counts the edges crossed by a ray from p towards +x, and an odd count means
// inside. In a unit square, (0.5, 0.5) crosses only the edge at x = 1. The winding direction of
// the outline does not matter.
bool InsidePolygon(const std::vector<Vec2>& poly, Vec2 p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i], b = poly[j];
        // The first test is true only when the edge's ends lie on different sides of p.y. It skips
        // horizontal edges, which would divide by zero, and counts a corner shared by two edges
        // consistently.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Gives every vertex the weapon-wide texture layout: planar over the
// weapon's box, one scale for both axes, front faces (z < 0) in the lower
// half of the texture and back faces in the upper half. A vertex shared by
// front and back triangles is split.
void LayOutUvs(Mesh& m, Vec2 lo, Vec2 size) {
    constexpr float kMargin = 6.f / 1024.f;  // room for the paint gutter
    // The tighter axis sets the scale. For the rifle, 2.2 by 0.54, the width allows about 0.449
    // and the height about 0.904, so 0.449 is used and the muzzle lands at u 0.994.
    const float s = std::min((1.f - 2 * kMargin) / size.x, (0.5f - 2 * kMargin) / size.y);
    auto uvOf = [&](const Vec3& p, bool back) {
        return Vec2(kMargin + (p.x - lo.x) * s, kMargin + (p.y - lo.y) * s + (back ? 0.5f : 0.f));
    };
    // The first triangle to use a vertex claims it for its side. A later triangle from the other
    // side is pointed at a copy, made once and found again through `twin`.
    std::vector<int> side(m.positions.size(), -1);  // -1 unused, 0 front, 1 back
    std::vector<uint32_t> twin(m.positions.size(), UINT32_MAX);
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        // The triangle's mean z picks its half, so one that spans both faces still goes wholly to
        // one of them. A mean of exactly 0 counts as front.
        const float cz = (m.positions[m.indices[t]].z + m.positions[m.indices[t + 1]].z +
                          m.positions[m.indices[t + 2]].z) / 3.f;
        const int want = cz > 0 ? 1 : 0;
        for (int k = 0; k < 3; ++k) {
            uint32_t& v = m.indices[t + k];
            if (side[v] == -1 || side[v] == want) {
                side[v] = want;
                continue;
            }
            if (twin[v] == UINT32_MAX) {
                // The new index is the size before the push. All five arrays must grow together,
                // since the same index is used in each.
                twin[v] = static_cast<uint32_t>(m.positions.size());
                m.positions.push_back(m.positions[v]);
                m.normals.push_back(m.normals[v]);
                m.uvs.push_back({});
                side.push_back(want);
                twin.push_back(UINT32_MAX);
            }
            v = twin[v];
        }
    }
    // Runs after the splitting so that the copies get coordinates too. A vertex no triangle uses
    // is mapped as front. The mesh must arrive with as many uvs as positions.
    for (size_t v = 0; v < m.positions.size(); ++v) m.uvs[v] = uvOf(m.positions[v], side[v] == 1);
    ++m.version;
}

struct Built {
    std::vector<PartOutline> parts;  // centred
    Vec2 size{0, 0};
    // Keyed by part name; a part whose extrusion failed has no entry, though its outline stays in
    // `parts`.
    std::map<std::string, std::shared_ptr<Mesh>> meshes;
    std::shared_ptr<Mesh> full;
};

Built Build(WeaponKind kind) {
    Built b;
    switch (kind) {
        case WeaponKind::Rifle: b.parts = RifleParts(); break;
        case WeaponKind::Pistol: b.parts = PistolParts(); break;
        case WeaponKind::Shotgun: b.parts = ShotgunParts(); break;
        case WeaponKind::MachineGun: b.parts = MachineGunParts(); break;
    }
    Vec2 lo(1e9f), hi(-1e9f);
    for (auto& p : b.parts)
        for (Vec2 q : p.outline) lo = glm::min(lo, q), hi = glm::max(hi, q);
    // One centre for all parts keeps them aligned with each other. For the rifle, x from -1.05 to
    // 1.15 and y from -0.34 to 0.20 give (0.05, -0.07).
    const Vec2 centre = (lo + hi) * 0.5f;
    b.size = hi - lo;
    for (auto& p : b.parts)
        for (Vec2& q : p.outline) q -= centre;

    auto full = std::make_shared<Mesh>();
    full->name = MeshId(kind, "full");
    for (auto& p : b.parts) {
        eng::ExtrudeSettings s;
        s.depth = p.depth;
        s.bevel = p.bevel;
        s.bevelSteps = 3;
        std::string err;
        std::shared_ptr<Mesh> m = eng::ExtrudeOutline(p.outline, s, &err);
        if (!m) {
            eng::log::Error(std::string("weapon model ") + WeaponName(kind) + " " + p.part + ": " + err);
            // The remaining parts are still built, so the full mesh then simply lacks this one.
            continue;
        }
        // After centring, the box starts at minus half the size. Passing the weapon's box, not the
        // part's own, is what makes the texture run on from part to part.
        LayOutUvs(*m, -b.size * 0.5f, b.size);
        m->name = MeshId(kind, p.part);
        // The whole weapon in one mesh, parts in order (the body first, so
        // where parts overlap the body owns the texels).
        const uint32_t base = static_cast<uint32_t>(full->positions.size());
        full->positions.insert(full->positions.end(), m->positions.begin(), m->positions.end());
        full->normals.insert(full->normals.end(), m->normals.begin(), m->normals.end());
        full->uvs.insert(full->uvs.end(), m->uvs.begin(), m->uvs.end());
        // Indices count from the part's own first vertex, so they are shifted by the vertices
        // already present: with 100 before it, index 5 becomes 105.
        for (uint32_t i : m->indices) full->indices.push_back(base + i);
        b.meshes[p.part] = m;
    }
    b.full = full;
    return b;
}

// Entries are never removed and map nodes do not move, so the returned reference stays valid while
// other kinds are added.
const Built& Get(WeaponKind kind) {
    static std::map<WeaponKind, Built> cache;
    auto it = cache.find(kind);
    if (it == cache.end()) it = cache.emplace(kind, Build(kind)).first;
    return it->second;
}

}  // namespace

// These names become part of the mesh ids, so renaming one changes the ids that scenes must use.
const char* WeaponName(WeaponKind kind) {
    switch (kind) {
        case WeaponKind::Rifle: return "rifle";
        case WeaponKind::Pistol: return "pistol";
        case WeaponKind::Shotgun: return "shotgun";
        case WeaponKind::MachineGun: return "machinegun";
    }
    return "rifle";
}

// RegisterWeaponAssets walks this list, so a new kind needs an entry here as well as a case in
// Build and in WeaponName.
const std::vector<WeaponKind>& AllWeapons() {
    static const std::vector<WeaponKind> all = {WeaponKind::Rifle, WeaponKind::Pistol, WeaponKind::Shotgun,
                                                WeaponKind::MachineGun};
    return all;
}

const std::vector<PartOutline>& WeaponParts(WeaponKind kind) { return Get(kind).parts; }
Vec2 WeaponSize(WeaponKind kind) { return Get(kind).size; }

bool InsideSilhouette(WeaponKind kind, Vec2 point) {
    for (const auto& p : Get(kind).parts)
        if (InsidePolygon(p.outline, point)) return true;
    return false;
}

// Null covers both a name the weapon does not have and a part that could not be extruded.
std::shared_ptr<Mesh> PartMesh(WeaponKind kind, const std::string& part) {
    const Built& b = Get(kind);
    auto it = b.meshes.find(part);
    return it == b.meshes.end() ? nullptr : it->second;
}

std::shared_ptr<Mesh> FullMesh(WeaponKind kind) { return Get(kind).full; }

std::string MeshId(WeaponKind kind, const std::string& part) {
    return std::string("weapon/") + WeaponName(kind) + "/" + part;
}

}  // namespace weapons
