// The workshop's costs:
//   Level/<name>     one headless frame of the main scene playing the level in
//                    test mode (no renderer): the firing range with the finger
//                    held (shots, targets, heat, bar), the mod fitting with a
//                    part dragged over the slots and let go in turn (triggers,
//                    tweens, glitches); the frame's own test level "fixture"
//                    is the baseline.
//   Material/<kind>  one GL frame at 540x960 of 24 weapon-mod meshes across the
//                    screen drawn with one material: standard (baseline), the
//                    heated barrel's (standard with _EMISSION), hologram,
//                    hologram while glitching.
// Run pinned to one core and compare each figure with its baseline from the same run:
//   taskset -c 2 build/bench/workshop_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/game_modules.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "frame/ui_manager.h"
#include "minigames/workshop/mod_fitting.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/asset_db.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/window.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#include "platform/ui/widgets.h"

namespace {

void Setup() {
    eng::log::SetConsoleEnabled(false);
    eng::Preferences::Open("");
    eng::SetUserDataDir("/tmp/ta-workshop-bench");
    eng::Screen::SetSize(1080, 1920);
    eng::Clock::Reset();
    eng::InputSystem::Get().Reset();
    RegisterGameModules();
    eng::data::Install();
}

void LevelFrame(benchmark::State& state, std::string name) {
    Setup();
    eng::Runtime rt;
    rt.onSceneLoaded = [name](eng::Scene& scene) {
        auto* lm = scene.FindObjectOfType<LevelManager>();
        lm->testMode = true;
        lm->levels.push_back(eng::Assets::Get<Level>("levels/" + name));
        lm->currentLevelIndex = static_cast<int>(lm->levels.size()) - 1;
    };
    std::string err;
    if (!rt.LoadScene("scenes/main", err)) return state.SkipWithError(err.c_str());
    const float dt = 1.f / 60.f;
    auto& input = eng::InputSystem::Get();
    rt.Frame(dt);
    UIManager::Instance->StartButtonDo();
    std::vector<WeaponModControl*> parts = rt.scene().FindObjectsOfType<WeaponModControl>();
    const eng::Camera* cam = eng::Camera::main();
    int64_t frame = 0;
    eng::Vec2 finger{540, 1100};
    for (auto _ : state) {
        if (name == "modfit" && !parts.empty()) {
            // Each part in turn: pressed, swept over the weapon for 40 frames, let go for 20.
            const int k = static_cast<int>(frame / 60) % static_cast<int>(parts.size());
            const int f = static_cast<int>(frame % 60);
            if (f == 0) {
                eng::Vec3 s = cam->WorldToScreenPoint(parts[k]->start());
                finger = {s.x, s.y};
            }
            if (f < 40) {
                finger += eng::Vec2(std::sin(frame * 0.2f) * 12.f, 9.f);
                input.SetPointer(true, finger);
            } else {
                input.SetPointer(false, finger);
            }
            // The level must not end: nothing is fitted for good.
            if (GamePlay* gp = rt.scene().FindObjectOfType<GamePlay>()) gp->weaponStage = -1000;
        } else {
            input.SetPointer(name == "firingrange", finger);
            if (name == "firingrange")  // keep it from being won: the bar stays below full
                if (auto* bar = rt.scene().Find("Fill"))
                    if (auto* img = bar->GetComponent<eng::Image>(); img && img->fillAmount() > 0.8f)
                        img->SetFillAmount(0.5f);
        }
        rt.Frame(dt);
        ++frame;
    }
    state.counters["objects"] = static_cast<double>(rt.scene().objects().size());
    eng::Preferences::Close();
}

struct Gl {
    std::unique_ptr<eng::Window> window;
    std::unique_ptr<eng::Runtime> rt;
};
Gl& GlContext() {
    static Gl g = [] {
        Gl g;
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        eng::WindowSettings ws;
        ws.hidden = true;
        ws.vsync = false;
        std::string err;
        g.window = eng::Window::Create(ws, err);
        if (!g.window) return g;
        auto r = eng::GlRenderer::Create(*g.window, err);
        if (r) g.rt = std::make_unique<eng::Runtime>(std::move(r));
        return g;
    }();
    return g;
}

void MaterialFrame(benchmark::State& state, int kind) {
    Setup();
    Gl& g = GlContext();
    if (!g.rt) return state.SkipWithError("no GL window");
    eng::Scene& s = g.rt->NewEmptyScene("materials");
    auto& camObj = s.CreateObject("Camera");
    camObj.SetTag("MainCamera");
    camObj.transform().SetPosition({0, 0, -3});
    camObj.AddComponent<eng::Camera>();
    s.CreateObject("Light").AddComponent<eng::Light>();
    auto mat = std::make_shared<eng::Material>(kind >= 2 ? "hologram" : "standard");
    if (kind >= 2) {
        mat->blend = eng::BlendMode::Additive;
        mat->SetColor({0.3f, 0.85f, 1.f, 0.85f});
        mat->SetFloat("_GlowIntensity", 0.8f);
        mat->SetFloat("_GlitchIntensity", kind == 3 ? 0.1f : 0.f);
    } else {
        mat->SetColor({0.8f, 0.8f, 0.85f, 1});
        mat->SetMainTexture(eng::Assets::Get<eng::Texture2D>("weapon/clean"));
        if (kind == 1) {
            mat->EnableKeyword("_EMISSION");
            mat->SetColor("_EmissionColor", {0.8f, 0, 0, 0.8f});
        }
    }
    auto mesh = eng::Assets::Get<eng::Mesh>("workshop/mod/scope");
    for (int i = 0; i < 24; ++i) {
        auto& o = s.CreateObject("Mod");
        o.transform().SetPosition({-0.6f + (i % 4) * 0.4f, -1.4f + (i / 4) * 0.55f, 0});
        o.transform().SetLocalScale(eng::Vec3(2.2f));
        auto& mr = o.AddComponent<eng::MeshRenderer>();
        mr.mesh = mesh;
        mr.SetSharedMaterial(mat);
    }
    for (int i = 0; i < 5; ++i) g.rt->Frame(1.f / 60.f);
    for (auto _ : state) {
        g.rt->Frame(1.f / 60.f);
        g.window->PumpEvents();
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* name : {"fixture", "firingrange", "modfit"})
        benchmark::RegisterBenchmark((std::string("Level/") + name).c_str(), LevelFrame, std::string(name))
            ->Unit(benchmark::kMicrosecond);
    const char* kinds[] = {"standard", "heated", "hologram", "hologram_glitching"};
    for (int k = 0; k < 4; ++k)
        benchmark::RegisterBenchmark((std::string("Material/") + kinds[k]).c_str(), MaterialFrame, k)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GlContext().rt.reset();
    GlContext().window.reset();
    return 0;
}
