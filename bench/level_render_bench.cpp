// Frame time of every shipped level at 540x960, played in the main scene in
// test mode (as `tiny-armory --level NAME` does), with the GL renderer (Mesa
// llvmpipe with the offscreen driver on CI machines), against an empty scene
// (one camera drawing its sky) measured in the same run:
//   build/bench/level_render_bench --benchmark_min_time=3
// Counters per level: ms (wall clock per frame), x_empty (that over the empty
// scene's ms), draw_calls and triangles of the last frame, uploads. The
// summary also gives the main thread's CPU time per frame: with
// LP_NUM_THREADS=0 llvmpipe draws on that thread, which makes a steadier
// figure on a busy machine than the wall clock.
// TA_BENCH_MSAA=0 and TA_BENCH_SHADOW_MAP=0 measure without anti-aliasing or
// shadows; TA_BENCH_SIZE=WxH another window size; TA_BENCH_LEVELS=a,b only
// those levels; TA_BENCH_ASSETS=DIR another asset folder; TA_BENCH_WARMUP=N
// frames before measuring (30). After the table one summary line per level is printed
// ("level NAME: 12.3 ms ..."), which CI shows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "app/game_modules.h"
#include "frame/level_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/asset_db.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/window.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/data_dir.h"

namespace {

struct Figure {
    double ms = 0;
    double cpuMs = 0;  // of the main thread: all of the drawing with LP_NUM_THREADS=0
    int drawCalls = 0;
    int triangles = 0;
};

struct Context {
    std::unique_ptr<eng::Window> window;
    eng::GlRenderer* gl = nullptr;
    std::unique_ptr<eng::Runtime> rt;
    int level = -1;
    int loaded = -2;  // what the runtime holds: -1 the empty scene, else a level index
    std::map<std::string, Figure> figures;
};
Context g;

// Google Benchmark calls a benchmark several times while it sizes the run:
// the scene is loaded and warmed up only on the first call.
bool Prepare(benchmark::State& state, int index) {
    if (g.loaded == index) return true;
    g.level = index;
    if (index < 0) {
        eng::Scene& scene = g.rt->NewEmptyScene("empty");
        scene.CreateObject("Camera").AddComponent<eng::Camera>();
    } else {
        std::string err;
        if (!g.rt->LoadScene("scenes/main", err)) {
            state.SkipWithError(err.c_str());
            return false;
        }
    }
    // The level is up, uploads are done (TA_BENCH_WARMUP frames, 30 unless said).
    const char* warmup = std::getenv("TA_BENCH_WARMUP");
    for (int i = 0, n = warmup ? std::atoi(warmup) : 30; i < n; ++i) g.rt->Frame(1.f / 60.f);
    g.loaded = index;
    return true;
}

void Frames(benchmark::State& state, int index, const std::string& name) {
    if (!Prepare(state, index)) return;
    for (auto _ : state) {
        g.rt->Frame(1.f / 60.f);
        g.window->PumpEvents();
    }
    const eng::RenderStats& s = g.gl->stats();
    state.counters["ms"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                              benchmark::Counter::OneK::kIs1000);
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["uploads"] = s.textureUploads;
    state.SetLabel(name);
}

// Keeps the per-frame figure of each run so the ratios can be printed at the end.
class Reporter : public benchmark::ConsoleReporter {
  public:
    Reporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations == 0 || r.run_type != Run::RT_Iteration) continue;
            Figure f;
            f.ms = r.real_accumulated_time * 1e3 / static_cast<double>(r.iterations);
            f.cpuMs = r.cpu_accumulated_time * 1e3 / static_cast<double>(r.iterations);
            auto get = [&](const char* k) {
                auto it = r.counters.find(k);
                return it == r.counters.end() ? 0 : static_cast<int>(it->second.value);
            };
            f.drawCalls = get("draw_calls");
            f.triangles = get("triangles");
            // With --benchmark_repetitions the fastest repetition stands: on a
            // shared machine the slower ones measure the neighbours.
            std::string name = r.report_label;
            auto [it, fresh] = g.figures.emplace(name, f);
            if (fresh)
                order_.push_back(name);
            else if (f.ms < it->second.ms)
                it->second = f;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintSummary() const {
        for (const std::string& name : order_) {
            const Figure& f = g.figures.at(name);
            const Figure& e = g.figures.count("empty") ? g.figures.at("empty") : f;
            std::printf(
                "level %-12s %7.2f ms/frame  %5.2fx empty  cpu %7.2f ms  %5.2fx empty  %4d draw calls  %7d "
                "triangles\n",
                name.c_str(), f.ms, e.ms > 0 ? f.ms / e.ms : 0.0, f.cpuMs, e.cpuMs > 0 ? f.cpuMs / e.cpuMs : 0.0,
                f.drawCalls, f.triangles);
        }
        std::fflush(stdout);
    }

  private:
    std::vector<std::string> order_;
};

bool Wanted(const std::string& name) {
    const char* v = std::getenv("TA_BENCH_LEVELS");
    if (!v || !*v) return true;
    std::stringstream ss(v);
    std::string item;
    while (std::getline(ss, item, ','))
        if (item == name) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    eng::log::SetConsoleEnabled(false);
    auto saves = std::filesystem::temp_directory_path() / "tiny-armory-bench";
    eng::SetUserDataDir(saves);
    if (const char* v = std::getenv("TA_BENCH_ASSETS")) eng::data::SetAssetRoot(v);  // another asset folder
    RegisterGameModules();
    eng::data::Install();
    eng::WindowSettings ws;
    ws.hidden = true;
    ws.vsync = false;
    if (const char* v = std::getenv("TA_BENCH_SIZE")) std::sscanf(v, "%dx%d", &ws.width, &ws.height);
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
    // The empty scene first: every level's ratio is taken against it.
    benchmark::RegisterBenchmark("Level/empty", Frames, -1, std::string("empty"))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    const LevelManager* lm = g.rt->scene().FindObjectOfType<LevelManager>();
    for (size_t i = 0; lm && i < lm->levels.size(); ++i) {
        std::string name = lm->levels[i] ? lm->levels[i]->shortName() : "level" + std::to_string(i);
        if (!Wanted(name)) continue;
        benchmark::RegisterBenchmark(("Level/" + name).c_str(), Frames, static_cast<int>(i), name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    g.rt.reset();
    g.window.reset();
    std::filesystem::remove_all(saves);
    return 0;
}
