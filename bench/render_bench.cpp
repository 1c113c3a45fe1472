// Frames per second of the GL renderer at 540x960 (Mesa llvmpipe with the
// offscreen driver on CI machines), and what feeds it:
//   build/bench/render_bench --benchmark_min_time=2
// Counters: fps (frames per second), draw_calls and triangles per frame.
// TA_BENCH_SCENES="scenes/sample,scenes/other" picks the scenes (default: the sample).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <utility>

#include "platform/core/log.h"
#include "platform/data/asset_db.h"
#include "platform/gl/font_atlas.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/window.h"
#include "platform/render/extrude.h"
#include "platform/render/mesh.h"
#include "platform/render/procedural.h"
#include "platform/runtime/runtime.h"

namespace {

void SceneFrames(benchmark::State& state, std::string scene, int msaa) {
    // The last argument 0 keeps a value already in the environment, so a caller can turn the
    // driver's shader cache back on.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    eng::RegisterPlatformComponents();
    eng::data::Install();
    eng::WindowSettings ws;
    ws.hidden = true;
    ws.vsync = false;
    std::string err;
    // Declared before the runtime and so destroyed after it: the renderer that the runtime takes
    // over goes away while its window still exists.
    auto window = eng::Window::Create(ws, err);
    if (!window) return state.SkipWithError(err.c_str());
    eng::GlRendererSettings rs;
    rs.msaaSamples = msaa;
    auto r = eng::GlRenderer::Create(*window, err, rs);
    if (!r) return state.SkipWithError(err.c_str());
    // Taken before the move below, which leaves r empty. The pointer stays good for reading the
    // stats because rt owns the renderer until this function returns.
    eng::GlRenderer* gl = r.get();
    eng::Runtime rt(std::move(r));
    if (!rt.LoadScene(scene, err)) return state.SkipWithError(err.c_str());
    for (int i = 0; i < 5; ++i) rt.Frame(1.f / 60.f);  // warm up: uploads, shader builds
    for (auto _ : state) {
        rt.Frame(1.f / 60.f);
        // Inside the timed loop, so event handling counts towards the frame time.
        window->PumpEvents();
    }
    // kIsRate divides the count by the measured time: 120 iterations in 2 seconds show as 60.
    // UseRealTime at registration makes that wall time, which includes waiting on the renderer.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Read once after the loop, so this and the next counter show the renderer's stats as the last
    // frame left them, not an average.
    state.counters["draw_calls"] = gl->stats().drawCalls;
    state.counters["triangles"] = gl->stats().triangles;
}

void Procedural(benchmark::State& state, const char* id) {
    for (auto _ : state) {
        std::string err;
        // Made anew in each iteration, so no pixels carry over from the one before.
        auto t = eng::procedural::Make(id, err);
        // The id is checked at once; the pixels are made here, on first read.
        benchmark::DoNotOptimize(std::as_const(*t).data());
    }
}

void RoundedBox(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(eng::primitives::RoundedBox({1, 1, 1}, 0.1f, 4));
}

void Extrude(benchmark::State& state) {
    std::vector<eng::Vec2> outline;
    for (int i = 0; i < 64; ++i) {
        // Even points lie at radius 0.7 and odd ones at 1, which gives a star of 32 tips. Point 0
        // is (0.7, 0) and point 16, a quarter turn on, is (0, 0.7). The first point is not
        // repeated at the end.
        float a = 6.2831853f * i / 64, r = i % 2 ? 1.f : 0.7f;
        outline.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    eng::ExtrudeSettings s;
    for (auto _ : state) benchmark::DoNotOptimize(eng::ExtrudeOutline(outline, s));
}

void FontBake(benchmark::State& state) {
    for (auto _ : state) {
        std::string err;
        benchmark::DoNotOptimize(eng::FontAtlas::Load(eng::kDefaultFontPath, err, 48.f));
    }
}

}  // namespace

int main(int argc, char** argv) {
    eng::log::SetConsoleEnabled(false);
    // Unset means the sample scene. Set but empty yields no ids below, so just the texture, mesh
    // and font benchmarks are registered.
    std::string scenes = std::getenv("TA_BENCH_SCENES") ? std::getenv("TA_BENCH_SCENES") : "scenes/sample";
    std::stringstream ss(scenes);
    for (std::string id; std::getline(ss, id, ',');) {
        // Skips the gap in a list such as "a,,b".
        if (id.empty()) continue;
        benchmark::RegisterBenchmark(("Frame/" + id + "/msaa4").c_str(), SceneFrames, id, 4)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Frame/" + id + "/no_msaa").c_str(), SceneFrames, id, 0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("Texture/camo", Procedural, "tex/camo/forest/3")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Texture/card", Procedural, "tex/card/blue/star/1")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Mesh/roundedbox", RoundedBox)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Mesh/extrude64", Extrude)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Font/bake48", FontBake)->Unit(benchmark::kMillisecond);
    // Takes the library's own flags out of argv. It has to precede the run, as does every
    // registration above.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
