// Frame cost of the gun-cleaning level, headless: the whole frame (input,
// joystick, steering, ray casts, tweens, both painters on the 1024 x 1024
// weapon texture), with the tool sweeping in circles over the weapon.
//   range(0) 0: the sponge phase (one painter); 1: the spray phase (the
//   spray paints, the parked sponge's painter runs too).
#include <benchmark/benchmark.h>

#include <cmath>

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

void BM_GunCleaningFrame(benchmark::State& state) {
    eng::log::SetConsoleEnabled(false);
    eng::Preferences::Open("");  // in memory
    eng::SetUserDataDir("/tmp/ta-guncleaning-bench");
    eng::Screen::SetSize(1080, 1920);
    eng::Clock::Reset();
    eng::InputSystem::Get().Reset();  // the benchmark runs this function more than once
    RegisterGameModules();
    eng::data::Install();
    eng::Runtime rt;
    rt.onSceneLoaded = [](eng::Scene& scene) {
        auto* lm = scene.FindObjectOfType<LevelManager>();
        lm->testMode = true;
        lm->levels.push_back(eng::Assets::Get<Level>("levels/guncleaning"));
        lm->currentLevelIndex = static_cast<int>(lm->levels.size()) - 1;
    };
    std::string err;
    if (!rt.LoadScene("scenes/main", err)) {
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
}
BENCHMARK(BM_GunCleaningFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
