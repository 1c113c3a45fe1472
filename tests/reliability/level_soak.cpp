// Soak run: one process loads level after level the way a player goes
// through the game (start, play a little, win, continue), COUNT times, and
// every third load is instead a reload in the middle of play: while tweens
// run, while routines wait and while bodies touch. Under the address
// sanitizer build, LeakSanitizer checks at exit that nothing leaked; the
// resident set is printed at the start and the end (a benchmark, not a
// timed test: the figures are for reading).
//
//   level_soak [COUNT=2000] [SEED=1]
// Exit 0 when every load worked; 1 on a load or hook error ("failed" lines).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "app/bots/bot_runner.h"
#include "app/game_modules.h"
#include "frame/game_manager.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "frame/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/physics/physics_world.h"
#include "platform/runtime/runtime.h"
#include "platform/services/analytics.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "platform/tween/tween.h"

namespace {

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

constexpr float kDt = 1.f / 60.f;

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress lines show as they come
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    if (count <= 0) {
        std::fprintf(stderr, "usage: level_soak [COUNT] [SEED]\n");
        return 1;
    }
    std::error_code ec;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ta-soak-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir, ec);
    eng::SetUserDataDir(dir);

    int failures = 0;
    std::string first_failure;
    const int sink = eng::log::AddSink([&](const eng::LogLine& line) {
        if (line.text.find("failed") == std::string::npos) return;
        if (failures++ == 0) first_failure = line.text;
    });
    eng::log::SetConsoleEnabled(false);

    RegisterGameModules();
    eng::data::Install();
    eng::Random::Seed(seed);
    std::mt19937_64 rng(seed);
    auto frames_between = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };

    int wins = 0, mid_tween = 0, mid_routine = 0, mid_contact = 0, max_tweens = 0;
    long rss_start = 0, rss_warm = 0;
    {
        eng::Runtime rt;
        std::string error;
        if (!rt.LoadScene("scenes/main", error)) {
            std::fprintf(stderr, "level_soak: %s\n", error.c_str());
            return 1;
        }
        for (int load = 0; load < count; ++load) {
            const int reloads_before = rt.reloads();
            rt.Frame(kDt);  // Start: the level is chosen and built
            if (load % 3 == 2) {
                // Reload in the middle of play, at the first frame where the
                // kind of activity this load is for is going on (or give up
                // after a few seconds and reload anyway).
                // The level's bot plays meanwhile (from the start button on),
                // so the level's own routines and contacts happen as in a
                // real game.
                const int kind = (load / 3) % 3;
                BotRunner bot(false, seed + static_cast<uint64_t>(load));
                for (int f = 0; f < 600; ++f) {
                    bot.BeforeFrame();
                    rt.Frame(kDt);
                    bot.AfterFrame();
                    const bool tweens = eng::TweenEngine::Get().activeCount() > 0;
                    const bool routines = rt.scene().scheduler().RunningCount() > 0 ||
                                          rt.scene().scheduler().PendingCalls() > 0;
                    const bool contacts = eng::PhysicsWorld::Get().stats().contacts > 0 ||
                                          eng::PhysicsWorld::Get().stats().overlaps > 0;
                    if ((kind == 0 && tweens) || (kind == 1 && routines) || (kind == 2 && contacts) || f == 599) {
                        mid_tween += tweens;
                        mid_routine += routines;
                        mid_contact += contacts;
                        max_tweens = std::max(max_tweens, eng::TweenEngine::Get().activeCount());
                        break;
                    }
                }
                rt.scene().RequestReload();
                rt.Frame(kDt);
            } else {
                if (UIManager* ui = UIManager::Instance.get()) ui->StartButtonDo();
                for (int f = frames_between(1, 90); f > 0; --f) rt.Frame(kDt);
                if (GameManager* gm = GameManager::Instance.get()) {
                    gm->Win();
                    ++wins;
                }
                for (int f = frames_between(1, 40); f > 0; --f) rt.Frame(kDt);  // the win panel shows
                if (UIManager* ui = UIManager::Instance.get()) ui->WinContinueDo();
                rt.Frame(kDt);
            }
            if (rt.reloads() == reloads_before) {
                std::fprintf(stderr, "level_soak: load %d did not reload the scene\n", load + 1);
                return 1;
            }
            if (load == 0) rss_start = ResidentKiB();
            if (load == count / 10) rss_warm = ResidentKiB();
            if ((load + 1) % std::max(1, count / 10) == 0)
                std::printf("level_soak: %d loads, RSS %ld KiB\n", load + 1, ResidentKiB());
        }
    }
    const long rss_end = ResidentKiB();
    eng::log::RemoveSink(sink);
    eng::Preferences::Close();
    eng::Analytics::Reset();
    std::filesystem::remove_all(dir, ec);

    std::printf("level_soak: %d loads (%d wins; reloads mid-tween %d, mid-routine %d, mid-contact %d)\n", count,
                wins, mid_tween, mid_routine, mid_contact);
    // Every level has been built once by the tenth of the run (its meshes,
    // textures and templates are in the catalogue): from there on it stays flat.
    std::printf("level_soak: RSS after the first load %ld KiB, after %d loads %ld KiB, at the end %ld KiB "
                "(%+.1f%% since load %d)\n",
                rss_start, count / 10 + 1, rss_warm, rss_end,
                rss_warm > 0 ? 100.0 * static_cast<double>(rss_end - rss_warm) / static_cast<double>(rss_warm) : 0.0,
                count / 10 + 1);
    if (failures > 0) {
        std::fprintf(stderr, "level_soak: %d \"failed\" log lines, the first: %s\n", failures, first_failure.c_str());
        return 1;
    }
    if (count >= 9 && (mid_tween == 0 || mid_routine == 0 || mid_contact == 0))
        std::printf("level_soak: note: some kind of mid-play reload never met its activity\n");
    return 0;
}
