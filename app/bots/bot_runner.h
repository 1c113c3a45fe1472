// Runs the bot of the level being played, frame by frame, and tells the outcome.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/bots/level_bot.h"

// Where a bot's input goes. By default it is handed to the game's input
// system for the next frame; the browser test takes it instead and plays it
// back as real touch events.
class BotInputSink {
  public:
    virtual ~BotInputSink() = default;
    virtual void Pointer(bool held, eng::Vec2 screen) = 0;
    virtual void Key(eng::Key key, bool down) = 0;
};

class BotRunner {
  public:
    enum class Outcome { Playing, Won, Lost, Failed };

    // `lose`: the bot is told to lose on purpose. `sink` (kept by the caller,
    // nullptr = the input system) receives the bot's input.
    BotRunner(bool lose, uint64_t seed, BotInputSink* sink = nullptr);
    ~BotRunner();

    // Before each frame: the bot gives that frame's input (once it has begun).
    void BeforeFrame();
    // After each frame: picks the bot once the level is chosen, then watches
    // the game state. Failed (see error()) when there is no level or no bot.
    Outcome AfterFrame();

    const std::string& level() const { return level_; }
    const std::string& error() const { return error_; }
    int framesPlayed() const { return frames_; }

  private:
    class Context;
    bool lose_;
    uint64_t seed_;
    std::unique_ptr<Context> ctx_;
    std::unique_ptr<LevelBot> bot_;
    std::string level_, error_;
    int frames_ = 0;     // frames run since the runner began
    int bot_frame_ = 0;  // steps given to the bot
};
