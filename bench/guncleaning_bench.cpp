// Frame cost of the gun-cleaning level, headless: the whole frame (input,
// joystick, steering, ray casts, tweens, both painters on the 1024 x 1024
// weapon texture), with the tool sweeping in circles over the weapon.
//   range(0) 0: the sponge phase (one painter); 1: the spray phase (the
//   spray paints, the parked sponge's painter runs too).
// BM_GunCleaningLoad: the level loaded and played until the sponge paints:
// `first_frame_ms` (the scene's start, with the paintable's copy) and
// `longest_later_ms` (among them the first stroke's frame, which bakes the
// texel map). TA_BENCH_VERBOSE=1 prints every frame's time.
//
// Every figure comes with its baseline from the same run: `memcpy_us`, one
// copy of the 4 MB weapon texture, and the ratio to it (`x_memcpy`).
// `peak_rss_MB` is the whole process's high-water mark so far.
//
// Instruction counts: TA_BENCH_FRAMES=N runs the frame benchmarks for
// exactly N frames, so two callgrind runs that differ only in N give the
// count per frame:
//   TA_BENCH_FRAMES=100 valgrind --tool=callgrind build/bench/guncleaning_bench --benchmark_filter=Frame/1
//   TA_BENCH_FRAMES=300 ... (same), then (total(300) - total(100)) / 200.
#include "bench/baselines.h"
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/game_modules.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "frame/ui_manager.h"
#include "minigames/guncleaning/skin_making_game_controller.h"
#include "minigames/guncleaning/weapon_detail.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"

namespace {

using bench::MemcpyMicros;

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

bool LoadLevel(eng::Runtime& rt, std::string& err) {
    eng::log::SetConsoleEnabled(false);
    eng::Preferences::Open("");  // in memory
    eng::SetUserDataDir("/tmp/ta-guncleaning-bench");
    eng::Screen::SetSize(1080, 1920);
    eng::Clock::Reset();
    eng::InputSystem::Get().Reset();  // the benchmark runs these functions more than once
    RegisterGameModules();
    eng::data::Install();
    rt.onSceneLoaded = [](eng::Scene& scene) {
        auto* lm = scene.FindObjectOfType<LevelManager>();
        lm->testMode = true;
        lm->levels.push_back(eng::Assets::Get<Level>("levels/guncleaning"));
        lm->currentLevelIndex = static_cast<int>(lm->levels.size()) - 1;
    };
    return rt.LoadScene("scenes/main", err);
}

void BM_GunCleaningLoad(benchmark::State& state) {
    const double memcpyUs = MemcpyMicros();
    double first = 0, longest = 0;
    auto timed = [](eng::Runtime& rt) {
        const auto t0 = std::chrono::steady_clock::now();
        rt.Frame(1.f / 60.f);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    for (auto _ : state) {
        eng::Runtime rt;
        std::string err;
        if (!LoadLevel(rt, err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        // Frame 0 starts the whole scene (the paintable makes its copy there).
        first = std::max(first, timed(rt));
        UIManager::Instance->StartButtonDo();
        eng::InputSystem::Get().SetPointer(true, {540, 330});  // the sponge comes up and paints
        for (int i = 1; i < 60; ++i) {
            const double ms = timed(rt);
            if (std::getenv("TA_BENCH_VERBOSE")) std::fprintf(stderr, "frame %d: %.2f ms\n", i, ms);
            longest = std::max(longest, ms);
        }
    }
    eng::log::SetConsoleEnabled(true);
    state.counters["first_frame_ms"] = first;
    state.counters["longest_later_ms"] = longest;
    state.counters["memcpy_us"] = memcpyUs;
    state.counters["x_memcpy"] = longest * 1000.0 / memcpyUs;
    state.counters["peak_rss_MB"] = PeakRssMb();
}
BENCHMARK(BM_GunCleaningLoad)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GunCleaningFrame(benchmark::State& state) {
    const double memcpyUs = MemcpyMicros();
    eng::Runtime rt;
    std::string err;
    if (!LoadLevel(rt, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    const float dt = 1.f / 60.f;
    auto& input = eng::InputSystem::Get();
    rt.Frame(dt);
    UIManager::Instance->StartButtonDo();
    input.SetPointer(true, {540, 330});  // the first press brings the sponge up
    for (int i = 0; i < 40; ++i) rt.Frame(dt);
    auto* smc = rt.scene().FindObjectOfType<SkinMakingGameController>();
    if (state.range(0) == 1) {
        smc->DoneClean();
        for (int i = 0; i < 40; ++i) rt.Frame(dt);
    }
    if (!smc->playBegun()) {
        state.SkipWithError("the sponge did not come up");
        return;
    }
    const float cells = static_cast<float>(smc->weaponDetail->ColliderCount());
    int64_t frame = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const float a = static_cast<float>(frame++) * 0.05f;
        input.SetPointer(true, eng::Vec2(540, 330) + eng::Vec2(std::cos(a), std::sin(a)) * 180.f);
        // Keep the phase going: the grid is armed again before it runs out.
        if (smc->colliderCount < 3) {
            smc->weaponDetail->OpenAllCollider();
            smc->colliderCount = cells;
        }
        rt.Frame(dt);
    }
    eng::log::SetConsoleEnabled(true);
    const double frameUs =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
        static_cast<double>(std::max<int64_t>(1, frame));
    state.counters["memcpy_us"] = memcpyUs;
    state.counters["x_memcpy"] = frameUs / memcpyUs;
    state.counters["peak_rss_MB"] = PeakRssMb();
}

void FrameArgs(benchmark::internal::Benchmark* b) {
    b->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
    if (const char* n = std::getenv("TA_BENCH_FRAMES")) b->Iterations(std::max(1, std::atoi(n)));
}
BENCHMARK(BM_GunCleaningFrame)->Apply(FrameArgs);

}  // namespace

BENCHMARK_MAIN();
