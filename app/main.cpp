// tiny-armory: the game, windowed or headless, and two small tools that read
// the player's stored data.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <random>
#include <string>

#include "app/game.h"
#include "app/options.h"
#include "app/prefs_tool.h"
#include "platform/services/data_dir.h"

namespace {

// Inclusive bounds for either side of --screen. ParseScreen both checks them and quotes them in
// its message, so a change here keeps the rule and its text in step.
constexpr int kMinScreenSide = 16, kMaxScreenSide = 16384;

// "WxH" into the options; false with a message that says what is wrong.
bool ParseScreen(const std::string& s, Options& o, std::string& message) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // The fourth conversion is there to catch trailing text: exactly three matches means number,
    // letter, number and then the end of the string. 1080x1920 gives 3, 1080x gives 2, and
    // 1080x1920px gives 4 because the p lands in extra.
    if (std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) {
        message = "--screen expects WIDTHxHEIGHT in pixels, such as 1080x1920, not '" + s + "'";
        return false;
    }
    // %d also reads a sign, so 1080x-5 gets past the scan and is stopped here by the lower bound.
    if (w < kMinScreenSide || h < kMinScreenSide || w > kMaxScreenSide || h > kMaxScreenSide) {
        message = "--screen " + s + ": each side must be " + std::to_string(kMinScreenSide) + " to " +
                  std::to_string(kMaxScreenSide) + " pixels";
        return false;
    }
    // The options are written after both checks, so a refused size leaves the default 1080 by 1920
    // and screenSet as they were.
    o.screenWidth = w;
    o.screenHeight = h;
    o.screenSet = true;
    return true;
}

}  // namespace

// Binds the command line to the fields of one Options value, parses it, then checks --bot,
// --monkey and --screen by hand and passes the options to PrintEvents, RunPrefs or RunGame, whose
// result becomes the exit code. CLI11 keeps references to the bound fields and local strings, so
// they must all be declared before the parse and outlive it.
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
    // capture_default_str takes the present value of o.scene into the help text, so the default
    // has to be in place before this call.
    app.add_option("--scene", o.scene, "Scene asset id to play")->type_name("ID")->capture_default_str();
    // PositiveNumber refuses 0 and below, so a frames value of -1 after parsing means that
    // --frames was not given.
    app.add_option("--frames", o.frames,
                   "Stop after N frames (headless default: " + std::to_string(kDefaultHeadlessFrames) +
                       "; with --bot: until the bot wins or loses, at most " + std::to_string(kBotFrameCap) +
                       "; windowed: until the window closes)")
        ->check(CLI::PositiveNumber)
        ->type_name("N");
    app.add_option("--level", o.level,
                   "Play one level in test mode, by index in the level list or by short name (the "
                   "name of its file under assets/levels/, such as cartridge or the test level 'fixture'); "
                   "a win still stores the progress")
        ->type_name("INDEX|NAME");
    app.add_option("--data-dir", o.dataDir,
                   "Folder of the player's saves (default: $TINY_ARMORY_DATA_DIR, else "
                   "$XDG_DATA_HOME/tiny-armory or ~/.local/share/tiny-armory)")
        ->type_name("DIR");
    app.add_flag("--reset-progress", o.resetProgress, "Forget the stored level progress before starting");
    uint64_t seed = 0;
    // The seed is parsed into a local and the option handle kept, because seed 0 is a valid
    // request and must differ from no seed. The count after parsing decides whether o.seed is
    // filled.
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
    // expected(0, 1) makes the value optional. A bare --bot leaves o.bot empty, just as leaving
    // the option out does, so the handle is kept to tell the two apart after parsing.
    CLI::Option* bot_opt =
        app.add_option(
               "--bot", o.bot,
               "Let the level's bot play it through the real input: --bot to win, --bot=lose to lose on "
               "purpose (exit code 1 for a level that cannot be lost); exit code 0 won, 3 lost, 4 neither "
               "within --frames")
            ->expected(0, 1)
            ->type_name("[=lose]");
    // The range starts above zero, so o.monkey keeps its 0, meaning off, unless the option was
    // given.
    CLI::Option* monkey_opt =
        app.add_option("--monkey", o.monkey,
                       "Play SECONDS (simulated when headless) of random taps, holds, drags, joystick sweeps "
                       "and movement keys through the real input, then report frames, hook errors and the "
                       "end state; exit 5 on a hook error. --seed repeats a run")
            ->check(CLI::Range(0.1, 86400.0))
            ->type_name("SECONDS");
    app.add_option("--frame-time", o.frameTime,
                   "Fixed frame time in seconds (headless default 1/60; windowed: the real time), e.g. 0.025 "
                   "to play at 40 frames per second")
        ->check(CLI::Range(0.001, 1.0))
        ->type_name("S");
    std::string screen;
    app.add_option("--screen", screen,
                   "Screen size in pixels: headless (default 1080x1920), or the window's (default 540x960)")
        ->type_name("WxH");
    app.add_option("--assets", o.assets, "Asset folder (default: the one built in)")->type_name("DIR");
    app.add_option("--log-level", o.logLevel,
                   "Lowest level of the log lines printed on stderr: warning (default), info, debug or error "
                   "(--trace records every line whatever this says)")
        ->check(CLI::IsMember({"debug", "info", "warning", "error"}))
        ->type_name("LEVEL");

    // Separate strings let a --data-dir after the subcommand override one before it: "--data-dir a
    // events --data-dir b" reads b, while "--data-dir a events" keeps a.
    std::string events_dir, prefs_dir;
    CLI::App* events =
        app.add_subcommand("events", "Print the stored analytics events: TIME<TAB>KIND<TAB>NAME");
    events->add_option("--data-dir", events_dir, "Folder of the player's saves")->type_name("DIR");
    CLI::App* prefs =
        app.add_subcommand(
            "prefs", "Print the stored preferences (KEY<TAB>int|string<TAB>VALUE), or change them with --set/--delete");
    prefs->add_option("--data-dir", prefs_dir, "Folder of the player's saves")->type_name("DIR");
    prefs->add_option("--set", o.prefsSet,
                      "Store a value: KEY=int:N or KEY=string:TEXT (escapes \\t \\n \\r \\\\ as the listing "
                      "prints them); repeatable, each its own transaction; refused while the game runs on the folder")
        ->type_name("KEY=TYPE:VALUE")
        ->take_all();
    prefs->add_option("--delete", o.prefsDelete, "Delete a key (after the --set ones); repeatable")
        ->type_name("KEY");
    prefs->add_flag("--json", o.prefsJson, "Print the store as one JSON object (after any edits)");
    // Zero subcommands is allowed because that means playing the game; events and prefs cannot be
    // combined.
    app.require_subcommand(0, 1);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 signals --help through a ParseError too. exit prints the help or the error and
        // returns 0 for help; its other codes are folded into kExitUsage so that they don't mix
        // with the codes in ExitCode.
        int code = app.exit(e);
        return code == 0 ? kExitOk : kExitUsage;
    }
    if (seed_opt->count() > 0) o.seed = seed;
    // From here on an empty o.bot means that no bot was asked for, which the value check and the
    // --monkey conflict test below rely on.
    if (bot_opt->count() > 0 && o.bot.empty()) o.bot = "win";
    if (!o.bot.empty() && o.bot != "win" && o.bot != "lose") {
        std::fprintf(stderr, "tiny-armory: --bot takes no value or =lose, not '%s'\n", o.bot.c_str());
        return kExitUsage;
    }
    if (monkey_opt->count() > 0) {
        if (!o.bot.empty() || !o.replay.empty()) {
            std::fprintf(stderr, "tiny-armory: --monkey plays by itself; drop --bot and --replay\n");
            return kExitUsage;
        }
        // Every monkey run is repeatable: without --seed one is drawn and reported.
        if (!o.seed) o.seed = std::random_device{}() & 0xffffffffu;
    }
    std::string screen_message;
    if (!screen.empty() && !ParseScreen(screen, o, screen_message)) {
        std::fprintf(stderr, "tiny-armory: %s\n", screen_message.c_str());
        return kExitUsage;
    }
    // The subcommands are looked at after the option checks, so a bad --bot or --screen value
    // given before events or prefs stops those as well.
    if (events->parsed()) {
        if (!events_dir.empty()) o.dataDir = events_dir;
        o.command = Options::Command::Events;
    } else if (prefs->parsed()) {
        if (!prefs_dir.empty()) o.dataDir = prefs_dir;
        o.command = Options::Command::Prefs;
    }
    // Without a subcommand the command is still Play, its default; that case leaves the switch and
    // reaches RunGame.
    switch (o.command) {
        case Options::Command::Events:
            return PrintEvents(o);
        case Options::Command::Prefs:
            return RunPrefs(o);
        case Options::Command::Play:
            break;
    }
    return RunGame(o);
}
