// Level bots: scripted players that play one level through the real input
// path (pointer, keys, and the on-screen joystick through the pointer), with
// knowledge of the scene for where to press. Run by `tiny-armory --bot`.
//
// A mini-game adds its bot in one file of app/bots/ and registers it under
// the level's short name (the last part of its level asset id):
//
//   class PillboxBot : public LevelBot {
//   public:
//       void Step(BotContext& bot) override {
//           if (bot.frame() == 1)
//               if (auto p = bot.ScreenPointOf(*bot.Find("PlayButton"))) bot.Tap(*p);
//           ...
//       }
//       bool CanLose() const override { return false; }
//   };
//   TA_LEVEL_BOT("pillbox", PillboxBot);
//
// The runner calls Step before every frame of the level; input given in a
// step is what the game reads in the frame that follows. The run ends when
// GameManager's state becomes Win or Dead, or after --frames frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/input/input.h"

class BotContext {
  public:
    virtual ~BotContext() = default;

    // Frames since the bot began (0 in its first step).
    int frame() const { return frame_; }
    // True when the bot was told to lose on purpose (--bot=lose).
    bool wantsLoss() const { return lose_; }
    // The run's random seed (--seed), for bots that vary their play.
    uint64_t seed() const { return seed_; }

    // --- input for the coming frame, through the real input path ---
    // Pointer in screen pixels, origin bottom-left. PointerMove drags (the
    // pointer is held there); PointerUp releases where it last was.
    virtual void PointerDown(eng::Vec2 screen) = 0;
    virtual void PointerMove(eng::Vec2 screen) = 0;
    virtual void PointerUp() = 0;
    virtual void KeyDown(eng::Key key) = 0;
    virtual void KeyUp(eng::Key key) = 0;
    // Press now, release in the next frame (a short tap or key press).
    void Tap(eng::Vec2 screen);
    void PressKey(eng::Key key);

    // --- reading the scene ---
    // First active object with this name, or nullptr.
    eng::GameObject* Find(std::string_view name) const;
    // Where an object shows on the screen: the centre of a UI rectangle, or a
    // world object's position seen by the main camera. nullopt when neither.
    std::optional<eng::Vec2> ScreenPointOf(const eng::GameObject& object) const;
    eng::Vec2 screenSize() const;

    // Internal: the runner's bookkeeping.
    void BeginStep(int frame);

  protected:
    BotContext(bool lose, uint64_t seed) : lose_(lose), seed_(seed) {}

  private:
    int frame_ = 0;
    bool lose_ = false;
    uint64_t seed_ = 0;
    bool release_pointer_ = false;
    std::vector<eng::Key> release_keys_;
};

class LevelBot {
  public:
    virtual ~LevelBot() = default;
    // Gives the input of the coming frame.
    virtual void Step(BotContext& bot) = 0;
    // Whether this bot can lose its level on purpose.
    virtual bool CanLose() const { return false; }
};

using LevelBotFactory = std::function<std::unique_ptr<LevelBot>()>;

// Registers the bot of a level by its short name; returns true (for static registration).
bool RegisterLevelBot(const std::string& level_short_name, LevelBotFactory factory);
// The bot of a level, or nullptr when it has none.
std::unique_ptr<LevelBot> MakeLevelBot(const std::string& level_short_name);
// Short names of every level with a bot, sorted.
std::vector<std::string> LevelBotNames();

#define TA_LEVEL_BOT_CAT2(a, b) a##b
#define TA_LEVEL_BOT_CAT(a, b) TA_LEVEL_BOT_CAT2(a, b)
#define TA_LEVEL_BOT(short_name, Type)                            \
    static const bool TA_LEVEL_BOT_CAT(ta_level_bot_, __LINE__) = \
        RegisterLevelBot(short_name, [] { return std::unique_ptr<LevelBot>(new Type()); })
