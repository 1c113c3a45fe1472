// Stamping a dent into a 512 x 512 indent map (the full copy of the map plus
// the stamp's rectangle), against a plain 1 MB memcpy as the baseline; and the
// sand table's whole headless frame with the ball rolling.
//   build/bench/indent_bench --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/game_modules.h"
#include "indent/indent_draw.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/render/graphics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/runtime/runtime.h"

using namespace eng;
using Fenwarl::IndentSurface::IndentDraw;

static void BM_Memcpy1MB(benchmark::State& state) {
    std::vector<char> a(512 * 512 * 4, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy1MB);

static void BM_Stamp512(benchmark::State& state) {
    RegisterGameModules();
    Runtime rt;
    rt.NewEmptyScene();
    GameObject& go = rt.scene().CreateObject("Sand");
    go.SetActive(false);
    go.AddComponent<MeshRenderer>();
    auto& d = go.AddComponent<IndentDraw>();
    d.texture = std::make_shared<Texture2D>(512, 512, Rgba8{0, 0, 0, 255});
    d.stampTexture = std::make_shared<Texture2D>(16, 16, Rgba8{40, 40, 40, 255});
    d.tempTestRenderTexture = std::make_shared<RenderTexture>(512, 512);
    d.mat = std::make_shared<Material>("indent-stamp");
    go.SetActive(true);
    float x = 100;
    for (auto _ : state) {
        d.DrawAt(x, 200);
        x = x > 400 ? 100 : x + 0.7f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Stamp512);

// The sand table, the ball pushed by the "Vertical" axis: one whole frame.
static void BM_SandTableFrame(benchmark::State& state) {
    RegisterGameModules();
    data::Install();
    Clock::Reset();
    Runtime rt;
    std::string err;
    if (!rt.LoadScene("scenes/sandbox", err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    InputSystem::Get().SetKey(Key::Up, true);
    for (int i = 0; i < 30; ++i) rt.Frame(1 / 60.f);
    for (auto _ : state) rt.Frame(1 / 60.f);
    InputSystem::Get().SetKey(Key::Up, false);
}
BENCHMARK(BM_SandTableFrame);

BENCHMARK_MAIN();
