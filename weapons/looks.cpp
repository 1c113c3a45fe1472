#include "weapons/looks.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/assets.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"
#include "weapons/weapon_models.h"

namespace weapons {

using eng::Color;
using eng::Rgba8;
using eng::Texture2D;

namespace {

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x85ebca6bu;
    h ^= h >> 16;
    return h;
}
float Hash01(uint32_t x, uint32_t y, uint32_t seed) { return (Hash(x, y, seed) & 0xffffff) / 16777215.f; }

// Smooth value noise that tiles with `period` cells.
// floor() for the non-negative coordinates the looks use, without the library call.
inline float Floor(float x) {
    if (x >= 0.f && x < 8388608.f) return static_cast<float>(static_cast<int>(x));
    return std::floor(x);
}
float Noise(float x, float y, int period, uint32_t seed) {
    const float fx = Floor(x), fy = Floor(y);
    const float tx = x - fx, ty = y - fy;
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    // The lattice corners wrapped into 0..period-1; the looks stay within two
    // periods, so most need no division.
    auto wrap = [period](int i) {
        if (i >= 0 && i < period) return i;
        if (i >= period && i < 2 * period) return i - period;
        const int r = i % period;
        return r < 0 ? r + period : r;
    };
    auto at = [&](int i, int j) { return Hash01(static_cast<uint32_t>(i), static_cast<uint32_t>(j), seed); };
    const int i0 = wrap(static_cast<int>(fx)), j0 = wrap(static_cast<int>(fy));
    const int i1 = i0 + 1 == period ? 0 : i0 + 1, j1 = j0 + 1 == period ? 0 : j0 + 1;
    const float a = at(i0, j0), b = at(i1, j0), c = at(i0, j1), d = at(i1, j1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}
float Fbm(float u, float v, int period, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(u * period, v * period, period, seed + o * 101u);
        norm += amp;
        period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}
float Smooth(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// Brushed gunmetal at (u, v), row y: streaks along x and a broad sheen.
Color Gunmetal(float u, float v, int y) {
    const Color base(0.42f, 0.45f, 0.50f, 1);
    float streak = Noise(u * 8.f, static_cast<float>(y) * 0.7f, 1 << 20, 71u) - 0.5f;
    float broad = Fbm(u, v, 4, 2, 19u) - 0.5f;
    float k = 1.f + 0.12f * streak + 0.25f * broad;
    return base * k;
}

std::shared_ptr<Texture2D> MakeLook(bool dirty, int size) {
    auto t = std::make_shared<Texture2D>(size, size);
    t->name = dirty ? kDirtyLookId : kCleanLookId;
    const Color mud(0.36f, 0.26f, 0.15f, 1), dryMud(0.58f, 0.47f, 0.32f, 1), grease(0.12f, 0.09f, 0.06f, 1),
        rust(0.55f, 0.28f, 0.12f, 1), dust(0.62f, 0.56f, 0.45f, 1);
    Rgba8* px = t->data();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            Color c = Gunmetal(u, v, y);
            if (dirty) {
                // Dull, dusty metal, then mud cakes (dry at their edges),
                // grease smears, rust freckles and specks of grit.
                c = Mix(c * 0.75f, dust, 0.3f);
                const float cake = Fbm(u, v, 12, 3, 7u);
                const Color mudTone = Mix(mud, dryMud, Smooth(0.3f, 0.7f, Fbm(u, v, 28, 2, 9u)));
                c = Mix(c, mudTone, Smooth(0.38f, 0.47f, cake));
                c = Mix(c, mud * 0.8f, Smooth(0.55f, 0.62f, cake) * 0.6f);
                const float smear = Fbm(u * 0.5f, v * 2.f, 12, 2, 13u);
                c = Mix(c, grease, Smooth(0.6f, 0.72f, smear) * 0.75f);
                const float freckle = Fbm(u, v, 40, 2, 17u);
                c = Mix(c, rust, Smooth(0.68f, 0.74f, freckle) * 0.8f);
                const float grit = Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 5u);
                if (grit > 0.965f) c = Mix(c, dust, 0.55f);
                else if (grit < 0.02f) c = c * 0.6f;
            }
            px[static_cast<size_t>(y) * size + x] = eng::ToRgba8(c);
        }
    t->Touch();
    return t;
}

constexpr int kLookSize = 512;

std::shared_ptr<Texture2D> Deferred(bool dirty) {
    auto t = Texture2D::Deferred(kLookSize, kLookSize, [dirty] { return MakeLook(dirty, kLookSize); });
    t->name = dirty ? kDirtyLookId : kCleanLookId;
    return t;
}

}  // namespace

const std::vector<std::string>& SkinIds() {
    static const std::vector<std::string> ids = {
        "tex/camo/forest",    "tex/camo/desert/2", "tex/camo/urban/3",
        "tex/camo/digital/4", "tex/camo/tiger",    "tex/stripes/1F2226/F2C230/16",
        "tex/metal/C5CAD2", "tex/metal/E0AA2E",
    };
    return ids;
}

bool IsSkinId(const std::string& id) {
    const auto& ids = SkinIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void RegisterWeaponAssets() {
    // One object each per process, kept in the catalogue as generated assets,
    // so a cache reset (tests that move the asset folder) does not drop them.
    // Their pixels are made when something first draws or reads them.
    static const std::shared_ptr<Texture2D> dirty = Deferred(true);
    static const std::shared_ptr<Texture2D> clean = Deferred(false);
    for (WeaponKind k : AllWeapons()) {
        for (const PartOutline& p : WeaponParts(k))
            if (auto m = PartMesh(k, p.part)) eng::Assets::AddGenerated<eng::Mesh>(MeshId(k, p.part), m);
        eng::Assets::AddGenerated<eng::Mesh>(MeshId(k, "full"), FullMesh(k));
    }
    eng::Assets::AddGenerated<Texture2D>(kDirtyLookId, dirty);
    eng::Assets::AddGenerated<Texture2D>(kCleanLookId, clean);
}

}  // namespace weapons
