// One painter stroke per frame on a 1024 x 1024 paintable texture laid over
// a weapon-sized mesh: the grid lookup against the full scan of every mapped
// texel (the baseline, timed in the same run: `full_scan_us`, `x_faster`).
// Also the one-off bake against the brute-force bake, and the whole Prepare
// (the 512 -> 1024 copy and the bake) against a memcpy of the texture.
//
// The stroke is the gun-cleaning tool's: 0.16 in front of the face (so a
// sphere of radius 0.27 paints a disc of about 0.22 on it), moving about
// 0.03 a frame; radii 0.2, 0.27 (the level's) and 0.35.
#include "bench/baselines.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/core/scene.h"
#include "platform/paint/paintable_texture.h"
#include "platform/render/mesh_renderer.h"

using namespace eng;

namespace {

// A slab the size of the gun-cleaning rifle (2.2 x 0.54 x 0.12) laid out
// like the weapon models: one scale for both axes (about 465 texels a unit
// on 1024), the front in the lower quarter, the back above it, the four
// sides in thin strips of their own.
std::shared_ptr<Mesh> SlabMesh() {
    auto m = std::make_shared<Mesh>();
    const Vec3 h{1.1f, 0.27f, 0.06f};
    constexpr float s = 0.45f;  // texture units per world unit
    struct Face {
        Vec3 o, u, v;  // corner, edge along u, edge along v
        Vec2 uv0;      // texture corner; the face spans its edges' lengths times s
    };
    const Face faces[] = {
        {{-h.x, -h.y, -h.z}, {2 * h.x, 0, 0}, {0, 2 * h.y, 0}, {0.005f, 0.005f}},  // front (towards -Z)
        {{h.x, -h.y, h.z}, {-2 * h.x, 0, 0}, {0, 2 * h.y, 0}, {0.005f, 0.505f}},   // back
        {{-h.x, h.y, -h.z}, {2 * h.x, 0, 0}, {0, 0, 2 * h.z}, {0.005f, 0.30f}},    // top
        {{-h.x, -h.y, h.z}, {2 * h.x, 0, 0}, {0, 0, -2 * h.z}, {0.005f, 0.40f}},   // bottom
        {{-h.x, -h.y, h.z}, {0, 0, -2 * h.z}, {0, 2 * h.y, 0}, {0.005f, 0.80f}},   // left
        {{h.x, -h.y, -h.z}, {0, 0, 2 * h.z}, {0, 2 * h.y, 0}, {0.10f, 0.80f}},     // right
    };
    for (const Face& f : faces) {
        uint32_t b = static_cast<uint32_t>(m->positions.size());
        const Vec2 du{glm::length(f.u) * s, 0}, dv{0, glm::length(f.v) * s};
        m->positions.insert(m->positions.end(), {f.o, f.o + f.u, f.o + f.u + f.v, f.o + f.v});
        m->uvs.insert(m->uvs.end(), {f.uv0, f.uv0 + du, f.uv0 + du + dv, f.uv0 + dv});
        m->indices.insert(m->indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
    }
    m->normals.assign(m->positions.size(), {0, 0, -1});
    return m;
}

struct Fixture {
    Scene scene{"bench"};
    PaintableTexture* paintable = nullptr;
    std::shared_ptr<Texture2D> skin;
    Fixture() {
        Scene::SetCurrent(&scene);
        GameObject& go = scene.CreateObject("weapon");
        auto& mr = go.AddComponent<MeshRenderer>();
        mr.mesh = SlabMesh();
        auto mat = std::make_shared<Material>();
        mat->SetMainTexture(std::make_shared<Texture2D>(1024, 1024, Rgba8{90, 80, 60, 255}));
        mr.SetSharedMaterial(mat);
        paintable = &go.AddComponent<PaintableTexture>();
        paintable->resolution = 1024;
        paintable->Prepare();
        skin = std::make_shared<Texture2D>(512, 512);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                skin->SetPixel(x, y, ((x / 32 + y / 32) & 1) ? Rgba8{200, 160, 40, 255} : Rgba8{60, 70, 40, 255});
    }
    ~Fixture() { Scene::SetCurrent(nullptr); }
    // The tool sweeping over the front face about as fast as in play
    // (0.03 units a frame), a new place each frame.
    PaintStroke StrokeAt(int64_t frame, float radius, bool textured) const {
        PaintStroke s;
        float t = static_cast<float>(frame % 600) / 600.f;
        s.center = {-1.0f + 2.0f * t, 0.22f * std::sin(t * 60.f), -0.22f};
        s.radius = radius;
        s.hardness = 0.65f;
        s.blend = PaintBlend::ReplaceCustom(Color::White(), textured ? skin : nullptr);
        return s;
    }
};

// range(0): radius in hundredths of a unit; range(1): 1 = paints a skin
// texture (samples cached from an earlier pass), 0 = a plain colour.
template <bool kGrid>
void PaintStrokes(benchmark::State& state) {
    Fixture f;
    const float radius = static_cast<float>(state.range(0)) / 100.f;
    const bool textured = state.range(1) != 0;
    if (textured)  // one earlier sweep fills the sample cache, then back to the dirty look
        for (int i = 0; i < 600; ++i) f.paintable->Paint(f.StrokeAt(i, radius, true));
    f.paintable->texture()->Fill({90, 80, 60, 255});
    int64_t frame = 0;
    for (auto _ : state) {
        PaintStroke s = f.StrokeAt(frame++, radius, textured);
        benchmark::DoNotOptimize(kGrid ? f.paintable->Paint(s) : f.paintable->PaintNaive(s));
    }
}

// Microseconds a stroke of the first `strokes` of the sweep takes, on a fresh fixture.
template <bool kGrid>
double SweepMicros(float radius, bool textured, int strokes) {
    Fixture f;
    if (textured)
        for (int i = 0; i < 600; ++i) f.paintable->Paint(f.StrokeAt(i, radius, true));
    f.paintable->texture()->Fill({90, 80, 60, 255});
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < strokes; ++i) {
        PaintStroke s = f.StrokeAt(i, radius, textured);
        benchmark::DoNotOptimize(kGrid ? f.paintable->Paint(s) : f.paintable->PaintNaive(s));
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / strokes;
}

void BM_PaintStrokeGrid(benchmark::State& state) {
    PaintStrokes<true>(state);
    const float radius = static_cast<float>(state.range(0)) / 100.f;
    const bool textured = state.range(1) != 0;
    // The first sweep over a dirty texture (every stroke paints new texels),
    // both ways, in this run.
    const double grid = SweepMicros<true>(radius, textured, 600);
    const double scan = SweepMicros<false>(radius, textured, 600);
    state.counters["first_sweep_us"] = grid;
    state.counters["full_scan_us"] = scan;
    state.counters["x_faster"] = scan / grid;
}
void BM_PaintStrokeFullScan(benchmark::State& state) { PaintStrokes<false>(state); }
BENCHMARK(BM_PaintStrokeGrid)->ArgsProduct({{20, 27, 35}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintStrokeFullScan)->ArgsProduct({{20, 27, 35}, {0, 1}})->Unit(benchmark::kMicrosecond);

using bench::MemcpyMicros;

void BM_PaintBake1024(benchmark::State& state) {
    auto mesh = SlabMesh();
    for (auto _ : state) {
        TexelMap map;
        map.Bake(*mesh, 1024, 1024);
        benchmark::DoNotOptimize(map.surfaceCount());
    }
    const auto t0 = std::chrono::steady_clock::now();
    TexelMap plain;
    plain.BakeBruteForce(*mesh, 1024, 1024);
    const double brute = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.counters["brute_force_ms"] = brute;
}
BENCHMARK(BM_PaintBake1024)->Unit(benchmark::kMillisecond);

// The first-stroke cost: a 512 x 512 look copied up to 1024 x 1024 and the
// map baked, as the gun-cleaning weapon does.
void BM_PaintPrepare1024(benchmark::State& state) {
    auto look = std::make_shared<Texture2D>(512, 512);
    uint32_t seed = 1;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            seed = seed * 1664525u + 1013904223u;
            look->SetPixel(x, y, {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16), 60, 255});
        }
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Scene scene("bench");
        Scene::SetCurrent(&scene);
        GameObject& go = scene.CreateObject("weapon");
        auto& mr = go.AddComponent<MeshRenderer>();
        mr.mesh = SlabMesh();
        auto mat = std::make_shared<Material>();
        mat->SetMainTexture(look);
        mr.SetSharedMaterial(mat);
        auto& p = go.AddComponent<PaintableTexture>();
        p.resolution = 1024;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(p.Prepare());
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        Scene::SetCurrent(nullptr);
        state.ResumeTiming();
    }
    const double memcpyUs = MemcpyMicros();
    state.counters["memcpy_us"] = memcpyUs;
    state.counters["x_memcpy"] = total / static_cast<double>(state.iterations()) / memcpyUs;
}
BENCHMARK(BM_PaintPrepare1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
