// Frame cost of the card-check level, headless (null renderer): input, the
// player's press rays, the queue's tweens (walks, turns, card slides, button
// presses, feedback), six animators posing their skeletons, the UI step and
// physics. A scripted thumb answers every person right as soon as the level
// takes an answer; when the level is won it is reloaded (outside the timing),
// so the measurement covers walking, serving and answering alike.
//   BM_CardCheckFrame  the level in the frame's main scene
//   BM_FrameOnly       the same main scene with no level: the baseline
#include <benchmark/benchmark.h>

#include "app/game_modules.h"
#include "frame/game_manager.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "frame/ui_manager.h"
#include "minigames/cardcheck/yc_npc.h"
#include "minigames/cardcheck/yc_player.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"

namespace {

constexpr float kDt = 1.f / 60.f;

bool Load(eng::Runtime& rt, bool withLevel, benchmark::State& state) {
    rt.onSceneLoaded = [withLevel](eng::Scene& scene) {
        auto* lm = scene.FindObjectOfType<LevelManager>();
        lm->testMode = true;
        lm->levels.clear();
        if (withLevel) lm->levels.push_back(eng::Assets::Get<Level>("levels/cardcheck"));
        lm->currentLevelIndex = 0;
    };
    std::string err;
    if (!rt.LoadScene("scenes/main", err)) {
        state.SkipWithError(err.c_str());
        return false;
    }
    rt.Frame(kDt);
    UIManager::Instance->StartButtonDo();
    return true;
}

void SetUp() {
    eng::log::SetConsoleEnabled(false);
    eng::Preferences::Open("");  // in memory
    eng::SetUserDataDir("/tmp/ta-cardcheck-bench");
    eng::Screen::SetSize(1080, 1920);
    eng::Clock::Reset();
    eng::InputSystem::Get().Reset();
    RegisterGameModules();
    eng::data::Install();
}

// Where the right button for the person at the counter shows.
eng::Vec2 RightButton(const YCPlayer& player) {
    const YCNPC* npc = player.CharacterAt(player.i);
    eng::GameObject* b = eng::Scene::Current()->Find(npc && npc->Police ? "True" : "False");
    eng::Vec3 c = b->transform().TransformPoint(b->GetComponent<eng::Collider>()->center);
    eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(c);
    return {s.x, s.y};
}

void BM_CardCheckFrame(benchmark::State& state) {
    SetUp();
    eng::Runtime rt;
    if (!Load(rt, true, state)) return;
    auto& input = eng::InputSystem::Get();
    bool held = false;
    for (auto _ : state) {
        YCPlayer* player = eng::FindObjectOfType<YCPlayer>();
        if (held) {
            input.SetPointer(false, eng::Input::mousePosition());
            held = false;
        } else if (player && player->canControl) {
            input.SetPointer(true, RightButton(*player));
            held = true;
        }
        rt.Frame(kDt);
        if (GameManager::Instance->state != GameManager::GameState::Play) {
            state.PauseTiming();
            input.Reset();
            held = false;
            Load(rt, true, state);
            state.ResumeTiming();
        }
    }
    eng::log::SetConsoleEnabled(true);
}
BENCHMARK(BM_CardCheckFrame)->Unit(benchmark::kMicrosecond);

void BM_FrameOnly(benchmark::State& state) {
    SetUp();
    eng::Runtime rt;
    if (!Load(rt, false, state)) return;
    for (auto _ : state) rt.Frame(kDt);
    eng::log::SetConsoleEnabled(true);
}
BENCHMARK(BM_FrameOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
