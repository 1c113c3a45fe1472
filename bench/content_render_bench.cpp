// What a frame of the card check, shooting run, firing range and mod fitting
// costs with the GL renderer while each level's bot plays it (menus, the
// play itself, the win), at 540x960 by default:
//   taskset -c 12 build/bench/content_render_bench [LEVEL...] [--size WxH] [--frames N] [--shot DIR]
// Per level: wall milliseconds per frame (mean, 95th percentile, worst, and
// the worst after the first 30 frames, which upload the level), and per
// frame on average the draw calls, triangles, meshes drawn, shadow casters,
// live particles and animators. The first row is an empty scene under the
// same window and renderer (clear, sky, present): every level's mean is also
// printed as a ratio to it and to the 60 fps budget of 16.7 ms.
// TA_BENCH_MSAA=0 and TA_BENCH_SHADOW_MAP=0 measure without anti-aliasing
// or shadows, so a run with and one without tell what those cost.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bots/bot_runner.h"
#include "app/game_modules.h"
#include "frame/level_manager.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_effect.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/asset_db.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/window.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/services/data_dir.h"
#include "platform/services/random.h"

namespace {

// One row of the printed table. While a run is going, drawCalls through animators hold running
// sums; Play divides them by the frame count at the end, so they are per-frame averages only in
// the value it returns.
struct Figures {
    std::string name;
    int frames = 0;
    // worstAfterUploadMs stays 0 when a run has 30 frames or fewer.
    double meanMs = 0, p95Ms = 0, worstMs = 0, worstAfterUploadMs = 0;
    double drawCalls = 0, triangles = 0, meshes = 0, casters = 0, particles = 0, animators = 0;
    std::string outcome;
};

// Takes its own copy to sort, because Play still needs the frame times in the order they were
// measured. The index is q times the size, rounded down: 10 values at 0.95 give 9.5, so index 9,
// the largest. The cap at size - 1 keeps q = 1 inside the array.
double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// Adds the current frame's counts to the sums in f. Casters and animators count only when enabled
// on an active object, casters also only with a mesh; particles are summed over every effect
// found.
void Count(eng::Scene& scene, Figures& f) {
    int casters = 0, particles = 0, animators = 0;
    for (eng::MeshRenderer* r : scene.FindObjectsOfType<eng::MeshRenderer>())
        if (r->enabled() && r->gameObject().activeInHierarchy() && r->castShadows && r->mesh) ++casters;
    for (eng::ParticleEffect* p : scene.FindObjectsOfType<eng::ParticleEffect>())
        particles += static_cast<int>(p->particleCount());
    for (eng::Animator* a : scene.FindObjectsOfType<eng::Animator>())
        if (a->enabled() && a->gameObject().activeInHierarchy()) ++animators;
    f.casters += casters;
    f.particles += particles;
    f.animators += animators;
}

// Members are destroyed in reverse order, so the runtime, which owns the renderer, goes before the
// window the renderer was created on. gl is a borrowed pointer to that renderer and is valid only
// while rt lives.
struct Bench {
    std::unique_ptr<eng::Window> window;
    eng::GlRenderer* gl = nullptr;
    std::unique_ptr<eng::Runtime> rt;
    int level = -1;
    std::string shots;

    Figures Play(const std::string& name, int index, int max_frames) {
        Figures f;
        f.name = name;
        // Set before loading, because the onSceneLoaded callback installed in main reads it to
        // choose the level. A negative index makes the callback leave the scene alone.
        level = index;
        // Reseeding per run starts each level from the same random sequence, whichever levels ran
        // before it.
        eng::Random::Seed(1);
        std::string err;
        if (index < 0) {
            eng::Scene& scene = rt->NewEmptyScene("empty");
            scene.CreateObject("Camera").AddComponent<eng::Camera>();
        } else if (!rt->LoadScene("scenes/main", err)) {
            // A failed load gives a row with zero frames and the error text in the outcome column.
            f.outcome = err;
            return f;
        }
        std::unique_ptr<BotRunner> bot;
        if (index >= 0) bot = std::make_unique<BotRunner>(false, 1);
        std::vector<double> ms;
        BotRunner::Outcome outcome = BotRunner::Outcome::Playing;
        using Clock = std::chrono::steady_clock;
        for (int i = 0; i < max_frames; ++i) {
            if (bot) bot->BeforeFrame();
            // The clock covers the frame and the event pump only; the bot's own work, the counting
            // and the screenshots stay outside it.
            auto t0 = Clock::now();
            rt->Frame(1.f / 60.f);
            window->PumpEvents();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            const eng::RenderStats& s = gl->stats();
            f.drawCalls += s.drawCalls;
            f.triangles += s.triangles;
            f.meshes += s.meshes;
            Count(rt->scene(), f);
            if (!shots.empty() && (i + 1) % 150 == 0)
                gl->SaveScreenshot(shots + "/" + name + "-" + std::to_string(i + 1) + ".png");
            // Checked after the frame is recorded, so the deciding frame is part of the figures.
            // Without a bot the loop runs all max_frames.
            if (bot && (outcome = bot->AfterFrame()) != BotRunner::Outcome::Playing) break;
        }
        f.frames = static_cast<int>(ms.size());
        // At least 1, so a run of no frames divides by one instead of zero.
        double n = std::max(1, f.frames);
        for (double* v : {&f.drawCalls, &f.triangles, &f.meshes, &f.casters, &f.particles, &f.animators}) *v /= n;
        for (double v : ms) f.meanMs += v / n;
        f.p95Ms = Percentile(ms, 0.95);
        f.worstMs = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
        if (ms.size() > 30) f.worstAfterUploadMs = *std::max_element(ms.begin() + 30, ms.end());
        // The missing bot is tested first, since the failed case reads bot->error(). "playing"
        // means the frame limit came before a result.
        f.outcome = !bot                                   ? "-"
                    : outcome == BotRunner::Outcome::Won   ? "won"
                    : outcome == BotRunner::Outcome::Lost  ? "lost"
                    : outcome == BotRunner::Outcome::Failed ? bot->error()
                                                            : "playing";
        return f;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a value already set in the environment, so the caller can override both
    // defaults.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<std::string> wanted;
    int width = 540, height = 960, max_frames = 1800;
    std::string shots;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            // A size that does not parse leaves the defaults; "800" alone changes only the width,
            // giving 800x960.
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            max_frames = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--shot") && i + 1 < argc) {
            shots = argv[++i];
        } else {
            wanted.emplace_back(argv[i]);
        }
    }
    if (wanted.empty()) wanted = {"cardcheck", "shooter", "firingrange", "modfit"};

    eng::log::SetConsoleEnabled(false);
    auto saves = std::filesystem::temp_directory_path() / "tiny-armory-content-bench";
    // Emptied before the run too, so progress left by an interrupted run cannot influence this
    // one.
    std::filesystem::remove_all(saves);
    eng::SetUserDataDir(saves);
    RegisterGameModules();
    eng::data::Install();
    eng::WindowSettings ws;
    ws.hidden = true;
    // With vsync on, the wait for the display would be counted in the frame times.
    ws.vsync = false;
    ws.width = width;
    ws.height = height;
    std::string err;
    Bench b;
    b.shots = shots;
    b.window = eng::Window::Create(ws, err);
    if (!b.window) return std::fprintf(stderr, "%s\n", err.c_str()), 1;
    eng::GlRendererSettings rs;
    if (const char* v = std::getenv("TA_BENCH_MSAA")) rs.msaaSamples = std::atoi(v);
    if (const char* v = std::getenv("TA_BENCH_SHADOW_MAP")) rs.shadowMapSize = std::atoi(v);
    auto r = eng::GlRenderer::Create(*b.window, err, rs);
    if (!r) return std::fprintf(stderr, "%s\n", err.c_str()), 1;
    // Taken before the move below empties r; the renderer itself stays at the same address.
    b.gl = r.get();
    b.rt = std::make_unique<eng::Runtime>(std::move(r));
    b.rt->onSceneLoaded = [&b](eng::Scene& scene) {
        if (LevelManager* lm = scene.FindObjectOfType<LevelManager>(); lm && b.level >= 0) {
            lm->testMode = true;
            lm->currentLevelIndex = b.level;
        }
    };
    // This first load, with level still -1, serves to read the level names.
    if (!b.rt->LoadScene("scenes/main", err)) return std::fprintf(stderr, "%s\n", err.c_str()), 1;
    std::vector<std::string> names;
    // A null entry still gets an empty name, so positions in names match the level indices passed
    // to Play.
    if (const LevelManager* lm = b.rt->scene().FindObjectOfType<LevelManager>())
        for (const auto& l : lm->levels) names.push_back(l ? l->shortName() : "");

    std::printf("%dx%d, msaa %d, shadow map %d, at most %d frames of 1/60 s each\n", width, height,
                rs.msaaSamples, rs.shadowMapSize, max_frames);
    std::printf("%-12s %6s %8s %8s %8s %8s %7s %7s %6s %9s %7s %7s %7s %6s  %s\n", "level", "frames", "mean_ms",
                "p95_ms", "worst", "worst>30", "x_empty", "x_16.7", "draws", "triangles", "meshes", "casters",
                "partcl", "anims", "outcome");
    // Has to run before any row is printed, as each row divides by its mean.
    Figures empty = b.Play("empty", -1, 240);
    auto row = [&](const Figures& f) {
        // x_16.7 is the share of the 60 fps budget: a mean of 8.33 ms prints as 0.50.
        std::printf("%-12s %6d %8.2f %8.2f %8.2f %8.2f %7.2f %7.2f %6.0f %9.0f %7.0f %7.0f %7.0f %6.1f  %s\n",
                    f.name.c_str(), f.frames, f.meanMs, f.p95Ms, f.worstMs, f.worstAfterUploadMs,
                    empty.meanMs > 0 ? f.meanMs / empty.meanMs : 0, f.meanMs / (1000.0 / 60.0), f.drawCalls,
                    f.triangles, f.meshes, f.casters, f.particles, f.animators, f.outcome.c_str());
        std::fflush(stdout);
    };
    row(empty);
    int status = 0;
    for (const std::string& w : wanted) {
        auto it = std::find(names.begin(), names.end(), w);
        if (it == names.end()) {
            // An unknown name makes the exit code 1, but the remaining levels are still measured.
            std::fprintf(stderr, "no level '%s' in the main scene\n", w.c_str());
            status = 1;
            continue;
        }
        row(b.Play(w, static_cast<int>(it - names.begin()), max_frames));
    }
    // The renderer goes with the runtime, so this must come before the window is released.
    b.rt.reset();
    b.window.reset();
    std::filesystem::remove_all(saves);
    return status;
}
