// The frame's own bot, for the fixture level: taps the start panel's button
// like a player, then ends the level with the debug keys (Space wins,
// Backspace loses).
#include "app/bots/bot_controls.h"
#include "app/bots/level_bot.h"
#include "frame/ui_manager.h"

namespace {

class DebugKeysBot : public LevelBot {
  public:
    void Step(BotContext& bot) override {
        if (done_) return;
        UIManager* ui = UIManager::Instance.get();
        if (ui && ui->ShowStartPanel()) {
            // Tap the start button; tap again if the panel is still up a while later.
            if (sinceTap_ < 0 || ++sinceTap_ > 30) {
                if (auto point = StartButtonPoint(*ui)) {
                    bot.Tap(*point);
                    sinceTap_ = 0;
                    return;
                }
                // No button to press: the panel blocks nothing, so play on.
            } else {
                return;
            }
        }
        bot.PressKey(bot.wantsLoss() ? eng::Key::Backspace : eng::Key::Space);
        done_ = true;
    }
    bool CanLose() const override { return true; }

  private:
    int sinceTap_ = -1;  // frames since the last tap on the start button, -1 before the first
    bool done_ = false;
};

}  // namespace

TA_LEVEL_BOT("fixture", DebugKeysBot);
