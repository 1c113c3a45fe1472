// Frames per second of every shipped level at 540x960, played in the main
// scene in test mode (as `tiny-armory --level NAME` does), with the GL
// renderer (Mesa llvmpipe with the offscreen driver on CI machines):
//   build/bench/level_render_bench --benchmark_min_time=3
// Counters: fps (wall clock), draw_calls and triangles of the last frame.
// TA_BENCH_MSAA=0 and TA_BENCH_SHADOW_MAP=0 measure without anti-aliasing or shadows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/game_modules.h"
#include "frame/level_manager.h"
#include "platform/core/log.h"
#include "platform/data/asset_db.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/window.h"
#include "platform/runtime/runtime.h"
#include "platform/services/data_dir.h"

namespace {

struct Context {
    std::unique_ptr<eng::Window> window;
    eng::GlRenderer* gl = nullptr;
    std::unique_ptr<eng::Runtime> rt;
    int level = -1;
};
Context g;

void LevelFrames(benchmark::State& state, int index) {
    g.level = index;
    std::string err;
    if (!g.rt->LoadScene("scenes/main", err)) return state.SkipWithError(err.c_str());
    for (int i = 0; i < 30; ++i) g.rt->Frame(1.f / 60.f);  // the level is up, uploads are done
    for (auto _ : state) {
        g.rt->Frame(1.f / 60.f);
        g.window->PumpEvents();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = g.gl->stats().drawCalls;
    state.counters["triangles"] = g.gl->stats().triangles;
    state.counters["uploads"] = g.gl->stats().textureUploads;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    eng::log::SetConsoleEnabled(false);
    auto saves = std::filesystem::temp_directory_path() / "tiny-armory-bench";
    eng::SetUserDataDir(saves);
    RegisterGameModules();
    eng::data::Install();
    eng::WindowSettings ws;
    ws.hidden = true;
    ws.vsync = false;
    std::string err;
    g.window = eng::Window::Create(ws, err);
    if (!g.window) return std::fprintf(stderr, "%s\n", err.c_str()), 1;
    eng::GlRendererSettings rs;  // TA_BENCH_MSAA / TA_BENCH_SHADOW_MAP override the defaults
    if (const char* v = std::getenv("TA_BENCH_MSAA")) rs.msaaSamples = std::atoi(v);
    if (const char* v = std::getenv("TA_BENCH_SHADOW_MAP")) rs.shadowMapSize = std::atoi(v);
    auto r = eng::GlRenderer::Create(*g.window, err, rs);
    if (!r) return std::fprintf(stderr, "%s\n", err.c_str()), 1;
    g.gl = r.get();
    g.rt = std::make_unique<eng::Runtime>(std::move(r));
    g.rt->onSceneLoaded = [](eng::Scene& scene) {
        if (LevelManager* lm = scene.FindObjectOfType<LevelManager>(); lm && g.level >= 0) {
            lm->testMode = true;
            lm->currentLevelIndex = g.level;
        }
    };
    if (!g.rt->LoadScene("scenes/main", err)) return std::fprintf(stderr, "%s\n", err.c_str()), 1;
    const LevelManager* lm = g.rt->scene().FindObjectOfType<LevelManager>();
    for (size_t i = 0; lm && i < lm->levels.size(); ++i) {
        std::string name = lm->levels[i] ? lm->levels[i]->shortName() : "level" + std::to_string(i);
        benchmark::RegisterBenchmark(("Level/" + name).c_str(), LevelFrames, static_cast<int>(i))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g.rt.reset();
    g.window.reset();
    std::filesystem::remove_all(saves);
    return 0;
}
