/*
 * Runs the game from parsed options and turns whatever happens into an exit code. RunGame sets up
 * the folders, the data lock, the modules, the project data, the random seed and the trace, in
 * that order, then hands over to a headless or a windowed run. Both of these load the scene and
 * resolve the wanted level through Prepare, start replay or recording, and then share one frame
 * loop that also drives the bot and the monkey. The two listing functions at the end skip all of
 * that and only print what is stored in the data folder.
 */
#include "app/game.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/bots/bot_runner.h"
#include "app/game_modules.h"
#include "app/monkey.h"
#include "app/prefs_tool.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/analytics.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "platform/services/trace.h"
#include "platform/services/vibration.h"

#ifdef TA_HAVE_GL
#include "platform/gl/gl_renderer.h"
#include "platform/gl/window.h"
#endif

namespace {

// Headless frames take this fixed step instead of measured time, so 60 frames are one second of
// game time however fast the machine is.
constexpr float kHeadlessFrameTime = 1.f / 60.f;
// Frames run after a bot's outcome before --screenshot is taken.
constexpr int kScreenshotSettleFrames = 60;

// Has to run before anything asks for an asset or for the data folder, which is why the listings
// call it as well. An unknown log level name falls back to warnings.
void PrepareServices(const Options& o) {
    // The console shows warnings and errors unless --log-level asks for more;
    // sinks (the trace) get every line.
    eng::log::SetConsoleLevel(eng::LogLevelFromName(o.logLevel).value_or(eng::LogLevel::Warning));
    if (!o.assets.empty()) eng::data::SetAssetRoot(o.assets);
    if (!o.dataDir.empty()) eng::SetUserDataDir(o.dataDir);
}

// --level INDEX|NAME: which level the scene's LevelManager plays in test mode.
struct LevelChoice {
    // While this is false ApplyLevel does nothing, so a scene keeps its own level settings.
    bool active = false;
    int index = -1;                // into the scene's list, or -1: append `extra`
    // Held here as a shared pointer, so the level stays alive and can be appended again when
    // another scene is loaded.
    std::shared_ptr<Level> extra;  // a level file that the list does not hold
};

// Accepts digits only, so "-1" and an empty string are not indexes. Nine digits give at most
// 999999999, which fits a 32-bit int, so the std::stoi in ResolveLevel cannot go out of range.
bool IsIndex(const std::string& s) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Resolves --level against the loaded scene. Returns an exit code (0 = fine).
int ResolveLevel(const std::string& wanted, const LevelManager& lm, LevelChoice& out, std::string& message) {
    out.active = true;
    const int count = static_cast<int>(lm.levels.size());
    std::string names;
    // Names are tried before indexes: a level whose short name is "3" wins over the entry at index
    // 3. The loop also builds the list for the error messages, such as "0 a, 1 b" for levels named
    // a and b. An empty entry is listed but cannot match by name.
    for (int i = 0; i < count; ++i) {
        const Level* l = lm.levels[static_cast<size_t>(i)].get();
        std::string n = l ? l->shortName() : "(empty)";
        names += (names.empty() ? "" : ", ") + std::to_string(i) + " " + n;
        if (l && n == wanted) {
            out.index = i;
            return kExitOk;
        }
    }
    if (IsIndex(wanted)) {
        int i = std::stoi(wanted);
        if (i < count) {
            out.index = i;
            return kExitOk;
        }
        // A number past the end stops here and is not tried as a file name: with 5 entries, 5 is
        // refused and 4 is the last one taken.
        message = "--level " + wanted + ": the level list has " + std::to_string(count) + " entries" +
                  (names.empty() ? "" : " (" + names + ")");
        return kExitUsage;
    }
    // Not in the list: any level file under assets/levels/ (test levels).
    const std::string id = "levels/" + wanted;
    if (!eng::data::IsValidId(id)) {
        message = "--level '" + wanted + "' is not a level name";
        return kExitUsage;
    }
    std::string err;
    // Separates a file that exists but cannot be read, a data error, from one that is missing,
    // which the next read reports as a usage error.
    if (eng::data::AssetExists(id) && !eng::data::ReadJson(id, err)) {
        message = "--level '" + wanted + "': " + err;  // there, but not readable: a data error
        return kExitDataError;
    }
    auto probe = eng::data::ReadJson(id, err);
    if (!probe) {
        message = "--level '" + wanted + "': no such level in the list" +
                  (names.empty() ? std::string(" (the list is empty)") : " (" + names + ")") +
                  " and no level file assets/" + id + ".json";
        return kExitUsage;
    }
    out.extra = eng::Assets::Get<Level>(id, &err);
    if (!out.extra) {
        message = err;
        return kExitDataError;
    }
    return kExitOk;
}

// Runs once on the scene that Prepare has loaded and again from the hook on later loads. An extra
// level is appended on each call, so it must be called only once per scene; in a list of 5 the
// extra level gets index 5.
void ApplyLevel(const LevelChoice& choice, eng::Scene& scene) {
    if (!choice.active) return;
    LevelManager* lm = scene.FindObjectOfType<LevelManager>();
    if (!lm) return;
    lm->testMode = true;
    if (choice.extra) {
        lm->levels.push_back(choice.extra);
        lm->currentLevelIndex = static_cast<int>(lm->levels.size()) - 1;
    } else {
        lm->currentLevelIndex = choice.index;
    }
}

// Maps the bot's outcome to an exit code. Playing falls out of the switch and counts as undecided,
// which happens when the frames run out, the window closes or Escape is pressed first.
int Report(BotRunner::Outcome outcome, const BotRunner& bot, int frames) {
    switch (outcome) {
        case BotRunner::Outcome::Won:
            std::fprintf(stderr, "bot: won level '%s' in %d frames\n", bot.level().c_str(), bot.framesPlayed());
            return kExitOk;
        case BotRunner::Outcome::Lost:
            std::fprintf(stderr, "bot: lost level '%s' in %d frames\n", bot.level().c_str(), bot.framesPlayed());
            return kExitBotLost;
        case BotRunner::Outcome::Failed:
            std::fprintf(stderr, "tiny-armory: %s\n", bot.error().c_str());
            return kExitUsage;
        case BotRunner::Outcome::Playing:
            break;
    }
    std::fprintf(stderr, "bot: level '%s' neither won nor lost within %d frames\n",
                bot.level().empty() ? "?" : bot.level().c_str(), frames);
    return kExitBotUndecided;
}

// The frame loop shared by headless and windowed runs. `pump` returns false
// when the window asks to quit; `frame_time` gives the next frame's time.
template <class Pump, class FrameTime>
int Loop(eng::Runtime& rt, const Options& o, int frames, Pump pump, FrameTime frame_time) {
    std::unique_ptr<BotRunner> bot;
    // Without a seed the bot and the monkey both use 0, so unseeded runs start them from the same
    // state.
    if (!o.bot.empty()) bot = std::make_unique<BotRunner>(o.bot == "lose", o.seed.value_or(0));
    std::unique_ptr<Monkey> monkey;
    if (o.monkey > 0) {
        monkey = std::make_unique<Monkey>(o.seed.value_or(0));
        // The monkey's length replaces the caller's frame count. It is given in seconds and
        // rounded up to whole frames: 2.5 becomes 150 and 0.01 becomes 1.
        frames = static_cast<int>(std::ceil(o.monkey * 60));
    }
    BotRunner::Outcome outcome = BotRunner::Outcome::Playing;
    int ran = 0;
    // A negative count means no limit. The count is tested first, so pump is not called again
    // after the last frame.
    while ((frames < 0 || ran < frames) && pump()) {
        if (bot) bot->BeforeFrame();
        if (monkey) monkey->BeforeFrame();
        // Called even when its value is replaced below, because in a window this call also paces
        // the loop. A replay's recorded time wins over o.frameTime, which wins over the clock.
        float dt = frame_time();
        if (o.frameTime) dt = *o.frameTime;
        if (auto replay_dt = eng::InputSystem::Get().ReplayDeltaTime()) dt = *replay_dt;
        rt.Frame(dt);
        ++ran;
        if (monkey) monkey->AfterFrame();
        // Escape ends a run also when it comes from a replay (the window only
        // sees live keys), so a recorded quit ends its replay.
        if (eng::Input::GetKeyDown(eng::Key::Escape)) break;
        if (bot) {
            outcome = bot->AfterFrame();
            if (outcome != BotRunner::Outcome::Playing) break;
        }
    }
    // A screenshot of a bot's run shows the end panel once it has settled.
    if (bot && outcome != BotRunner::Outcome::Playing && outcome != BotRunner::Outcome::Failed &&
        !o.screenshot.empty()) {
        // These frames run without the bot's hooks and are not added to ran. The argument of
        // value_or is evaluated even when o.frameTime is set, so a window keeps its pace here too.
        for (int i = 0; i < kScreenshotSettleFrames && pump(); ++i) rt.Frame(o.frameTime.value_or(frame_time()));
    }
    // A failed screenshot decides the exit code, even if the bot has won.
    if (!o.screenshot.empty() && !rt.renderer().SaveScreenshot(o.screenshot)) {
        std::fprintf(stderr, "tiny-armory: could not write the screenshot %s\n", o.screenshot.c_str());
        return kExitUsage;
    }
    // When both a monkey and a bot ran, the monkey's result is the one returned. The seed is
    // printed with a failure so that the run can be repeated.
    if (monkey) {
        std::fputs(monkey->Report(rt.reloads()).c_str(), stdout);
        if (monkey->failures() == 0) return kExitOk;
        std::fprintf(stderr, "tiny-armory: --monkey saw %d hook errors; repeat with --seed %llu\n",
                     monkey->failures(), static_cast<unsigned long long>(o.seed.value_or(0)));
        return kExitMonkeyFailed;
    }
    return bot ? Report(outcome, *bot, ran) : kExitOk;
}

// Loads the scene and applies --level. Returns an exit code (0 = ready).
int Prepare(eng::Runtime& rt, const Options& o, LevelChoice& choice) {
    // The hook keeps a reference to choice, so choice must outlive the runtime; both callers
    // declare it first, which destroys it last. It is set before the first load, when choice is
    // still inactive and the hook changes nothing.
    rt.onSceneLoaded = [&choice](eng::Scene& scene) { ApplyLevel(choice, scene); };
    std::string error;
    if (!rt.LoadScene(o.scene, error)) {
        std::fprintf(stderr, "%s", error.c_str());
        if (!error.empty() && error.back() != '\n') std::fputc('\n', stderr);
        return kExitDataError;
    }
    if (!o.level.empty()) {
        LevelManager* lm = rt.scene().FindObjectOfType<LevelManager>();
        if (!lm) {
            std::fprintf(stderr, "tiny-armory: --level: scene '%s' has no LevelManager\n", o.scene.c_str());
            return kExitUsage;
        }
        std::string message;
        int code = ResolveLevel(o.level, *lm, choice, message);
        if (code != kExitOk) {
            std::fprintf(stderr, "tiny-armory: %s\n", message.c_str());
            return code;
        }
        // The scene was loaded before the choice was known, so this first scene needs the call by
        // hand; the hook covers later ones.
        ApplyLevel(choice, rt.scene());
    }
    return kExitOk;
}

// Called after Prepare has succeeded, so a run that cannot load its scene starts no recording. A
// replay that cannot be used is a data error, a recording that cannot be started a usage error.
int StartInput(const Options& o) {
    std::string error;
    if (!o.replay.empty() && !eng::InputSystem::Get().StartReplay(o.replay, error)) {
        std::fprintf(stderr, "tiny-armory: --replay: %s\n", error.c_str());
        return kExitDataError;
    }
    if (!o.record.empty() && !eng::InputSystem::Get().StartRecording(o.record, error)) {
        std::fprintf(stderr, "tiny-armory: --record: %s\n", error.c_str());
        return kExitUsage;
    }
    return kExitOk;
}

int RunHeadless(const Options& o) {
    if (!o.screenshot.empty()) {
        std::fprintf(stderr,
                     "tiny-armory: --screenshot needs the renderer; drop --headless (without a display the "
                     "window renders offscreen, or use xvfb-run -a)\n");
        return kExitUsage;
    }
    // Set before the scene loads, so that code running during the load already sees the requested
    // size.
    eng::Screen::SetSize(o.screenWidth, o.screenHeight);
    LevelChoice choice;
    eng::Runtime rt;
    if (int code = Prepare(rt, o, choice)) return code;
    if (int code = StartInput(o)) return code;
    // An explicit positive count wins, then the cap for bot runs, then the headless default; zero
    // counts as not given.
    const int frames = o.frames > 0 ? o.frames : !o.bot.empty() ? kBotFrameCap : kDefaultHeadlessFrames;
    return Loop(
        rt, o, frames, [] { return true; }, [] { return kHeadlessFrameTime; });
}

#ifdef TA_HAVE_GL
// Only tests that a variable exists, so one set to an empty string counts too. SDL_VIDEODRIVER is
// accepted because it names a video driver for SDL directly, with or without a display.
bool HasDisplay() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}
#endif

int RunWindowed(const Options& o) {
#ifdef TA_HAVE_GL
    // An interactive game needs a screen; runs that end by themselves
    // (--frames, --bot) render offscreen without one.
    if (!HasDisplay() && o.frames < 0 && o.bot.empty()) {
        std::fprintf(stderr,
                     "tiny-armory: no display found (DISPLAY and WAYLAND_DISPLAY are not set), so there is\n"
                     "no window to play in. Run it in a desktop session; runs that end by themselves\n"
                     "work anywhere (they render offscreen):\n"
                     "  tiny-armory --headless --bot\n"
                     "  tiny-armory --frames 120 --screenshot shot.png\n");
        return kExitUsage;
    }
    std::string error;
    eng::WindowSettings settings;
    if (o.screenSet) {
        // Pixels, whatever the display's scale.
        settings.width = o.screenWidth;
        settings.height = o.screenHeight;
        settings.highDpi = false;
    }
    auto window = eng::Window::Create(settings, error);
    if (!window) {
        std::fprintf(stderr,
                     "tiny-armory: cannot open the window: %s\nRun it headless: tiny-armory --headless\n",
                     error.c_str());
        return kExitUsage;
    }
    auto renderer = eng::CreateGlRenderer(*window, error);
    if (!renderer) {
        std::fprintf(stderr, "tiny-armory: cannot start the renderer: %s\n", error.c_str());
        return kExitUsage;
    }
    eng::Vibration::UseBackend("desktop");
    int code = kExitOk;
    {
        // The inner scope destroys the runtime, and with it the renderer it took over, while the
        // window is still alive and before vibration is shut down.
        LevelChoice choice;
        eng::Runtime rt(std::move(renderer));
        code = Prepare(rt, o, choice);
        if (code == kExitOk) code = StartInput(o);
        if (code == kExitOk) {
            eng::Window& w = *window;
            // Without a frame count or a bot the limit is -1, so the game runs until the window
            // asks to quit or Escape is pressed.
            code = Loop(
                rt, o, o.frames > 0 ? o.frames : !o.bot.empty() ? kBotFrameCap : -1,
                [&w] { return w.PumpEvents(); },
                [&w] {
                    // The target rate is read anew for each frame, so a change during play takes
                    // effect at the next one; zero or less means 60.
                    return w.Pace(eng::Time::targetFrameRate() > 0 ? eng::Time::targetFrameRate() : 60);
                });
        }
    }
    // Also reached after a failed Prepare or StartInput, and RunGame calls it once more, so it has
    // to accept a call with no recording running.
    eng::InputSystem::Get().StopRecording();
    eng::Vibration::Shutdown();
    return code;
#else
    (void)o;
    std::fprintf(stderr, "tiny-armory: this build has no window; run it headless: tiny-armory --headless\n");
    return kExitUsage;
#endif
}

}  // namespace

int RunGame(const Options& o) {
    PrepareServices(o);
    // One data folder, one game: a second one on the same folder is refused.
    if (std::string lock_error; !eng::LockDataDir(eng::UserDataDir(), lock_error)) {
        std::fprintf(stderr, "tiny-armory: %s; close it first, or use another --data-dir\n", lock_error.c_str());
        return kExitUsage;
    }
    RegisterGameModules();
    if (std::string project_error; !eng::data::Install(&project_error)) {
        std::fprintf(stderr, "%s\n", project_error.c_str());
        return kExitDataError;
    }
    // Seeded before the scene is loaded, so that random draws made during the load repeat as well.
    if (o.seed) eng::Random::Seed(*o.seed);
    if (!o.trace.empty() && !eng::Trace::Open(o.trace)) {
        std::fprintf(stderr, "tiny-armory: cannot write the trace file %s\n", o.trace.c_str());
        return kExitUsage;
    }
    // Only this one key is removed, before the scene loads; other saved preferences stay.
    if (o.resetProgress) eng::Preferences::Get().DeleteKey("currentLevel");
    int code = o.headless ? RunHeadless(o) : RunWindowed(o);
    eng::InputSystem::Get().StopRecording();
    eng::Trace::Close();
    return code;
}

namespace {

// The listings only read: with no saved file there is nothing to print (and
// nothing is created).
bool Saved(const char* file) {
    // With an error code std::filesystem::exists does not throw, so a folder that cannot be
    // examined reads as having no saved file, as does an empty folder path.
    std::error_code ec;
    std::filesystem::path dir = eng::UserDataDir();
    return !dir.empty() && std::filesystem::exists(dir / file, ec);
}

}  // namespace

// Listings only read: a damaged store is reported and left as it is (the
// game sets it aside at its next start).
int PrintEvents(const Options& o) {
    // Needed here for the data folder option. LockDataDir is not called, so the listing does not
    // claim the folder as a game run does.
    PrepareServices(o);
    if (!Saved("events.db")) return kExitOk;
    std::string problem;
    auto events = eng::ListStoredEvents(eng::UserDataDir(), &problem);
    if (!problem.empty()) {
        std::fprintf(stderr, "tiny-armory: events: %s; it is left as it is\n", problem.c_str());
        return kExitDataError;
    }
    // One line per event with three tab-separated fields: time, kind and name.
    for (const eng::StoredEvent& e : events)
        std::printf("%s\t%s\t%s\n", EscapeField(e.time).c_str(), eng::ToString(e.kind),
                    EscapeField(e.name).c_str());
    return kExitOk;
}

int PrintPrefs(const Options& o) {
    PrepareServices(o);
    if (!Saved("prefs.db")) return kExitOk;
    // Opened read-only instead of through Preferences::Get, which the game uses, so that the
    // listing leaves the store unchanged. Problems are read from the returned object, before its
    // entries are used.
    auto prefs = eng::Preferences::OpenReadOnly(eng::UserDataDir());
    if (!prefs->problem().empty()) {
        std::fprintf(stderr, "tiny-armory: prefs: %s; it is left as it is\n", prefs->problem().c_str());
        return kExitDataError;
    }
    for (const eng::PreferenceEntry& e : prefs->Entries()) {
        // Integers are turned into decimal text and other kinds use their string, so a single
        // escaped print serves both.
        std::string value =
            e.kind == eng::PreferenceEntry::Kind::Int ? std::to_string(e.intValue) : e.stringValue;
        std::printf("%s\t%s\t%s\n", EscapeField(e.key).c_str(), eng::ToString(e.kind),
                    EscapeField(value).c_str());
    }
    return kExitOk;
}
