/*
 * Connects a level's bot to the frame loop. AfterFrame waits for the level, creates its bot and
 * from then on maps the game state to an outcome; BeforeFrame steps that bot, whose input passes
 * through Context to the sink. The caller alternates the two around each frame, so the bot's first
 * step comes in the frame after it was chosen.
 */
#include "app/bots/bot_runner.h"

#include "frame/game_manager.h"
#include "frame/level_manager.h"
#include "platform/input/input.h"

namespace {

// The real input path: the wanted state becomes input events of the next frame.
class InputSystemSink final : public BotInputSink {
  public:
    void Pointer(bool held, eng::Vec2 screen) override { eng::InputSystem::Get().SetPointer(held, screen); }
    void Key(eng::Key key, bool down) override { eng::InputSystem::Get().SetKey(key, down); }
};

// Lives as long as the program, so a Context may keep a plain reference to it.
InputSystemSink g_input_system_sink;

}  // namespace

// Input of the bot, handed to its sink.
class BotRunner::Context final : public BotContext {
  public:
    Context(bool lose, uint64_t seed, BotInputSink& sink) : BotContext(lose, seed), sink_(sink) {}
    void PointerDown(eng::Vec2 screen) override {
        last_ = screen;
        sink_.Pointer(true, screen);
    }
    void PointerMove(eng::Vec2 screen) override {
        last_ = screen;
        sink_.Pointer(true, screen);
    }
    // A release also needs a position, so the last one pressed or dragged to is sent again.
    void PointerUp() override { sink_.Pointer(false, last_); }
    void KeyDown(eng::Key key) override { sink_.Key(key, true); }
    void KeyUp(eng::Key key) override { sink_.Key(key, false); }

  private:
    BotInputSink& sink_;
    eng::Vec2 last_{0, 0};
};

BotRunner::BotRunner(bool lose, uint64_t seed, BotInputSink* sink)
    : lose_(lose), seed_(seed), ctx_(std::make_unique<Context>(lose, seed, sink ? *sink : g_input_system_sink)) {}

BotRunner::~BotRunner() = default;

void BotRunner::BeforeFrame() {
    if (!bot_) return;
    // BeginStep must come before Step: it lets go of the previous step's taps and keys, which
    // would otherwise undo input given in this step. The first step sees frame 0.
    ctx_->BeginStep(bot_frame_++);
    bot_->Step(*ctx_);
}

BotRunner::Outcome BotRunner::AfterFrame() {
    ++frames_;
    if (!bot_) {
        LevelManager* lm = LevelManager::Instance.get();
        if (!lm || !lm->started()) {
            // The level manager gets one frame of grace: frames_ is 1 after the first frame, and
            // from the second on its absence is a failure.
            if (frames_ > 1) {
                error_ = "--bot: the scene has no LevelManager, so there is no level to play";
                return Outcome::Failed;
            }
            return Outcome::Playing;
        }
        const Level* level = lm->playing();
        if (!level) {
            error_ = "--bot: no level is being played (see the error above)";
            return Outcome::Failed;
        }
        level_ = level->shortName();
        bot_ = MakeLevelBot(level_);
        if (!bot_) {
            std::string names;
            for (auto& n : LevelBotNames()) names += (names.empty() ? "" : ", ") + n;
            error_ = "--bot: level '" + level_ + "' has no bot (bots: " + names + ")";
            return Outcome::Failed;
        }
        if (lose_ && !bot_->CanLose()) {
            error_ = "--bot=lose: level '" + level_ + "' cannot be lost on purpose by its bot";
            return Outcome::Failed;
        }
    }
    GameManager* gm = GameManager::Instance.get();
    // Without a game manager no win or loss can be seen, so the run just counts as still playing.
    if (!gm) return Outcome::Playing;
    if (gm->state == GameManager::GameState::Win) return Outcome::Won;
    if (gm->state == GameManager::GameState::Dead) return Outcome::Lost;
    return Outcome::Playing;
}
