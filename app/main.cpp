// tiny-armory: the game, windowed or headless, and two small tools that read
// the player's stored data.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "app/game.h"
#include "app/options.h"
#include "platform/services/data_dir.h"

namespace {

bool ParseScreen(const std::string& s, Options& o) {
    int w = 0, h = 0;
    char x = 0;
    if (std::sscanf(s.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 16 || h < 16 ||
        w > 16384 || h > 16384)
        return false;
    o.screenWidth = w;
    o.screenHeight = h;
    o.screenGiven = true;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Saves live in ~/.local/share/tiny-armory unless TINY_ARMORY_DATA_DIR or --data-dir says otherwise.
    eng::SetAppIdentity("tiny-armory", "TINY_ARMORY_DATA_DIR");
    Options o;
    CLI::App app{
        "Tiny Armory: short mini-game levels on a weapon theme.\n"
        "Plays in a window by default; --headless runs without one (fixed 1/60 s frames).\n"
        "Exit codes: 0 done (with --bot: won), 1 bad usage, 2 data error, 3 the bot lost,\n"
        "4 the bot neither won nor lost within --frames.",
        "tiny-armory"};
    app.set_help_all_flag("--help-all", "Show the help of the subcommands too");

    app.add_flag("--headless", o.headless,
                 "Run without a window, renderer or real input (fixed 1/60 s frames)");
    app.add_option("--scene", o.scene, "Scene asset id to play")->type_name("ID")->capture_default_str();
    app.add_option("--frames", o.frames,
                   "Stop after N frames (headless default: " + std::to_string(kDefaultHeadlessFrames) +
                       "; windowed: until the window closes)")
        ->check(CLI::PositiveNumber)
        ->type_name("N");
    app.add_option("--level", o.level,
                   "Play one level in test mode, by index in the level list or by short name "
                   "(pillbox, cartridge, cardcheck, shooter, firingrange, modfit, guncleaning; also any "
                   "level file under assets/levels/, such as the test level 'fixture')")
        ->type_name("INDEX|NAME");
    app.add_option("--data-dir", o.dataDir,
                   "Folder of the player's saves (default: $TINY_ARMORY_DATA_DIR, else "
                   "$XDG_DATA_HOME/tiny-armory or ~/.local/share/tiny-armory)")
        ->type_name("DIR");
    app.add_flag("--reset-progress", o.resetProgress, "Forget the stored level progress before starting");
    uint64_t seed = 0;
    CLI::Option* seed_opt =
        app.add_option("--seed", seed, "Seed of the game's random numbers (reproducible runs)")
            ->type_name("S");
    app.add_option("--replay", o.replay, "Play back input recorded with --record (headless or windowed)")
        ->type_name("FILE");
    app.add_option("--record", o.record, "Record the input of the game to FILE")->type_name("FILE");
    app.add_option("--trace", o.trace,
                   "Write what happens as JSON lines to FILE (log lines, analytics, preference writes, "
                   "activations, game states, panels, level loads)")
        ->type_name("FILE");
    app.add_option("--screenshot", o.screenshot,
                   "Save the last frame as a PNG (windowed; renders offscreen without a display)")
        ->type_name("FILE");
    CLI::Option* bot_opt =
        app.add_option(
               "--bot", o.bot,
               "Let the level's bot play it through the real input: --bot to win, --bot=lose to lose on "
               "purpose; exit code 0 won, 3 lost, 4 neither within --frames")
            ->expected(0, 1)
            ->type_name("[=lose]");
    app.add_option("--frame-time", o.frameTime,
                   "Fixed frame time in seconds (headless default 1/60; windowed: the real time), e.g. 0.025 "
                   "to play at 40 frames per second")
        ->check(CLI::Range(0.001, 1.0))
        ->type_name("S");
    std::string screen;
    app.add_option("--screen", screen, "Screen size for headless runs (default 1080x1920); windowed: the window's size in pixels")->type_name("WxH");
    app.add_option("--assets", o.assets, "Asset folder (default: the one built in)")->type_name("DIR");

    std::string events_dir, prefs_dir;
    CLI::App* events =
        app.add_subcommand("events", "Print the stored analytics events: TIME<TAB>KIND<TAB>NAME");
    events->add_option("--data-dir", events_dir, "Folder of the player's saves")->type_name("DIR");
    CLI::App* prefs =
        app.add_subcommand("prefs", "Print the stored preferences: KEY<TAB>int|string<TAB>VALUE");
    prefs->add_option("--data-dir", prefs_dir, "Folder of the player's saves")->type_name("DIR");
    app.require_subcommand(0, 1);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? kExitOk : kExitUsage;
    }
    if (seed_opt->count() > 0) o.seed = seed;
    if (bot_opt->count() > 0 && o.bot.empty()) o.bot = "win";
    if (!o.bot.empty() && o.bot != "win" && o.bot != "lose") {
        std::fprintf(stderr, "tiny-armory: --bot takes no value or =lose, not '%s'\n", o.bot.c_str());
        return kExitUsage;
    }
    if (!screen.empty() && !ParseScreen(screen, o)) {
        std::fprintf(stderr, "tiny-armory: --screen expects WIDTHxHEIGHT, such as 1080x1920\n");
        return kExitUsage;
    }
    if (events->parsed()) {
        if (!events_dir.empty()) o.dataDir = events_dir;
        o.command = Options::Command::Events;
    } else if (prefs->parsed()) {
        if (!prefs_dir.empty()) o.dataDir = prefs_dir;
        o.command = Options::Command::Prefs;
    }
    switch (o.command) {
        case Options::Command::Events:
            return PrintEvents(o);
        case Options::Command::Prefs:
            return PrintPrefs(o);
        case Options::Command::Play:
            break;
    }
    return RunGame(o);
}
