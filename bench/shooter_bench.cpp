// Frame cost of the shooting run, headless, in the frame's main scene.
//   BM_ShooterFrame/0: the soldier aiming at the first enemy, every body
//     animated (the baseline);
//   BM_ShooterFrame/1: the same frames with all three enemies switched to
//     ragdolls at once, while they fall (the first 1.5 s after the switch).
//   BM_RagdollSwitch/0: one plain frame; /1: one enemy switched to ragdoll
//     plus the frame that rebuilds its bodies and joints.
// Per-frame figures are the "frame" counters (seconds per frame). Run pinned
// to one CPU:  taskset -c 2 build/bench/shooter_bench
#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_modules.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "frame/ui_manager.h"
#include "minigames/shooter/character_control.h"
#include "minigames/shooter/enemy.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr int kFallFrames = 90;

// The main scene with the shooting run, the soldier stopped at the first enemy.
std::unique_ptr<eng::Runtime> Aiming() {
    eng::Clock::Reset();
    eng::InputSystem::Get().Reset();
    auto rt = std::make_unique<eng::Runtime>();
    rt->onSceneLoaded = [](eng::Scene& scene) {
        auto* lm = scene.FindObjectOfType<LevelManager>();
        lm->testMode = true;
        lm->levels.push_back(eng::Assets::Get<Level>("levels/shooter"));
        lm->currentLevelIndex = static_cast<int>(lm->levels.size()) - 1;
    };
    std::string err;
    if (!rt->LoadScene("scenes/main", err)) return nullptr;
    rt->Frame(kDt);
    UIManager::Instance->StartButtonDo();
    auto* cc = rt->scene().FindObjectOfType<CharacterControl>();
    for (int i = 0; i < 400 && cc && !cc->aimMode; ++i) rt->Frame(kDt);
    return rt;
}

void Setup() {
    eng::log::SetConsoleEnabled(false);
    eng::Preferences::Open("");  // in memory
    eng::SetUserDataDir("/tmp/ta-shooter-bench");
    eng::Screen::SetSize(1080, 1920);
    RegisterGameModules();
    eng::data::Install();
}

void BM_ShooterFrame(benchmark::State& state) {
    Setup();
    const bool ragdolls = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = Aiming();
        if (!rt) {
            state.SkipWithError("the main scene does not load");
            return;
        }
        if (ragdolls)
            for (Enemy* e : rt->scene().FindObjectsOfType<Enemy>())
                if (auto* rc = e->GetComponent<RagdollControl>())
                    rc->RagdollModeOn(e->transform().position() + eng::Vec3(0, 1.3f, 0), {0, 0, 1});
        state.ResumeTiming();
        for (int i = 0; i < kFallFrames; ++i) rt->Frame(kDt);
        state.PauseTiming();
        rt.reset();
        state.ResumeTiming();
    }
    state.counters["frame"] =
        benchmark::Counter(kFallFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShooterFrame)->Arg(0)->Arg(1)->Iterations(12)->Unit(benchmark::kMillisecond);

void BM_RagdollSwitch(benchmark::State& state) {
    Setup();
    const bool sw = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = Aiming();
        if (!rt) {
            state.SkipWithError("the main scene does not load");
            return;
        }
        // Frames that hold a physics step, so both sides include one.
        while (eng::Clock::Get().fixedAccumulator + kDt < eng::Time::fixedDeltaTime()) rt->Frame(kDt);
        auto* e = rt->scene().FindObjectOfType<Enemy>();
        auto* rc = e ? e->GetComponent<RagdollControl>() : nullptr;
        state.ResumeTiming();
        if (sw && rc) rc->RagdollModeOn(e->transform().position() + eng::Vec3(0, 1.3f, 0), {0, 0, 1});
        rt->Frame(kDt);
        state.PauseTiming();
        rt.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RagdollSwitch)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
