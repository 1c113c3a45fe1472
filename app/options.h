// What the command line asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
    enum class Command { Play, Events, Prefs };
    Command command = Command::Play;

    bool headless = false;
    std::string scene = "scenes/main";
    int frames = -1;      // -1: until quit (windowed) or the headless default
    std::string level;    // --level INDEX|NAME, "" = play the stored progress
    std::string dataDir;  // "" = the user's data folder
    bool resetProgress = false;
    std::optional<uint64_t> seed;
    std::string replay, record, trace, screenshot;
    std::string bot;  // "", "win" or "lose"
    double monkey = 0;  // --monkey SECONDS of random input (0 = off)
    int screenWidth = 1080, screenHeight = 1920;
    bool screenSet = false;  // --screen given: also the window's size
    std::optional<float> frameTime;  // --frame-time: fixed seconds per frame (headless and windowed)
    std::string assets;  // "" = the built-in asset folder

    // prefs: edits (--set KEY=int:N|string:TEXT, --delete KEY) and --json.
    std::vector<std::string> prefsSet, prefsDelete;
    bool prefsJson = false;
    std::string logLevel = "warning";  // lowest level the console prints: debug, info, warning, error
};

// Exit codes of a run.
enum ExitCode : int {
    kExitOk = 0,            // ran to the end (a bot: won)
    kExitUsage = 1,         // bad command line, or nothing to do it with
    kExitDataError = 2,     // a scene, level or other data file could not be loaded
    kExitBotLost = 3,       // the bot's level was lost
    kExitBotUndecided = 4,  // neither won nor lost within --frames
    kExitMonkeyFailed = 5,  // --monkey saw hook errors ("failed" log lines)
};

// Headless runs stop after this many frames unless --frames says otherwise.
inline constexpr int kDefaultHeadlessFrames = 600;
// With --bot and no --frames, a run lasts until the bot's level is won or
// lost, but never longer than this (10 minutes at 60 fps; the slowest bot,
// the pill box's, needs about 2,250 frames).
inline constexpr int kBotFrameCap = 36000;
