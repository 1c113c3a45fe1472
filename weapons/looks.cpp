#include "weapons/looks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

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

// Smooth value noise that tiles with `period` cells. A lookup is split into its
// two axes: the lattice cell and the smoothed fraction along x, the same along y.
struct Cell {
    uint32_t i0, i1;
    float s;
};
// floor() for the non-negative coordinates the looks use, without the library call.
inline float Floor(float x) {
    if (x >= 0.f && x < 8388608.f) return static_cast<float>(static_cast<int>(x));
    return std::floor(x);
}
Cell AxisAt(float x, int period) {
    const float f = Floor(x);
    const float t = x - f;
    // The lattice corners wrapped into 0..period-1; the looks stay within two
    // periods, so most need no division.
    int i = static_cast<int>(f);
    if (i < 0 || i >= 2 * period) {
        i %= period;
        if (i < 0) i += period;
    } else if (i >= period) {
        i -= period;
    }
    const int i1 = i + 1 == period ? 0 : i + 1;
    return {static_cast<uint32_t>(i), static_cast<uint32_t>(i1), t * t * (3 - 2 * t)};
}
float Noise(Cell x, Cell y, uint32_t seed) {
    const float a = Hash01(x.i0, y.i0, seed), b = Hash01(x.i1, y.i0, seed), c = Hash01(x.i0, y.i1, seed),
                d = Hash01(x.i1, y.i1, seed);
    return (a + (b - a) * x.s) + ((c + (d - c) * x.s) - (a + (b - a) * x.s)) * y.s;
}

// One noise layer of a look over a size x size image: octaves of doubling
// period summed with halving weights (an fBm), the cells of every column and
// every row worked out once. `colX(u, p)` and `rowY(v, y, p)` give the lattice
// coordinate of column u and row v (or pixel row y) at period p.
struct Layer {
    int size, octaves;
    uint32_t seed;
    std::vector<Cell> cols, rows;  // [octave * size + i]

    template <class ColX, class RowY>
    Layer(int size_, int period, int octaves_, uint32_t seed_, ColX colX, RowY rowY)
        : size(size_), octaves(octaves_), seed(seed_) {
        cols.resize(static_cast<size_t>(size) * octaves);
        rows.resize(cols.size());
        for (int o = 0; o < octaves; ++o, period *= 2)
            for (int i = 0; i < size; ++i) {
                const float c = (i + 0.5f) / size;
                cols[static_cast<size_t>(o) * size + i] = AxisAt(colX(c, period), period);
                rows[static_cast<size_t>(o) * size + i] = AxisAt(rowY(c, i, period), period);
            }
    }
    // The plain fBm of (u * uScale, v * vScale).
    static Layer Fbm(int size, float uScale, float vScale, int period, int octaves, uint32_t seed) {
        return Layer(
            size, period, octaves, seed, [uScale](float u, int p) { return u * uScale * p; },
            [vScale](float v, int, int p) { return v * vScale * p; });
    }
    float At(int x, int y) const {
        float sum = 0, amp = 0.5f, norm = 0;
        for (int o = 0; o < octaves; ++o) {
            const size_t k = static_cast<size_t>(o) * size;
            sum += amp * Noise(cols[k + x], rows[k + y], seed + o * 101u);
            norm += amp;
            amp *= 0.5f;
        }
        return sum / norm;
    }
};

float Smooth(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

std::shared_ptr<Texture2D> MakeLook(bool dirty, int size) {
    auto t = std::make_shared<Texture2D>(size, size);
    t->name = dirty ? kDirtyLookId : kCleanLookId;
    const Color metal(0.42f, 0.45f, 0.50f, 1);
    const Color mud(0.36f, 0.26f, 0.15f, 1), dryMud(0.58f, 0.47f, 0.32f, 1), grease(0.12f, 0.09f, 0.06f, 1),
        rust(0.55f, 0.28f, 0.12f, 1), dust(0.62f, 0.56f, 0.45f, 1);
    // Brushed gunmetal: streaks along x, one per pixel row, and a broad sheen.
    const Layer streak(
        size, 1 << 20, 1, 71u, [](float u, int) { return u * 8.f; },
        [](float, int y, int) { return static_cast<float>(y) * 0.7f; });
    const Layer broad = Layer::Fbm(size, 1.f, 1.f, 4, 2, 19u);
    // The dirt: mud cakes (dry at their edges), grease smears and rust freckles.
    std::vector<Layer> dirt;
    if (dirty) {
        dirt.push_back(Layer::Fbm(size, 1.f, 1.f, 12, 3, 7u));      // cakes
        dirt.push_back(Layer::Fbm(size, 1.f, 1.f, 28, 2, 9u));      // dry mud
        dirt.push_back(Layer::Fbm(size, 0.5f, 2.f, 12, 2, 13u));    // smears
        dirt.push_back(Layer::Fbm(size, 1.f, 1.f, 40, 2, 17u));     // freckles
    }
    Rgba8* px = t->data();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Color c = metal * (1.f + 0.12f * (streak.At(x, y) - 0.5f) + 0.25f * (broad.At(x, y) - 0.5f));
            if (dirty) {
                // Dull, dusty metal, then mud, grease, rust and specks of grit.
                c = Mix(c * 0.75f, dust, 0.3f);
                const float cake = dirt[0].At(x, y);
                const Color mudTone = Mix(mud, dryMud, Smooth(0.3f, 0.7f, dirt[1].At(x, y)));
                c = Mix(c, mudTone, Smooth(0.38f, 0.47f, cake));
                c = Mix(c, mud * 0.8f, Smooth(0.55f, 0.62f, cake) * 0.6f);
                c = Mix(c, grease, Smooth(0.6f, 0.72f, dirt[2].At(x, y)) * 0.75f);
                c = Mix(c, rust, Smooth(0.68f, 0.74f, dirt[3].At(x, y)) * 0.8f);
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
