// The firing range's bot: taps the start button, then holds the pointer
// down in the middle of the range until the power bar is full. With
// --bot=lose it never touches the screen, and the idle countdown loses.
#if defined(TA_HAVE_WORKSHOP)

#include "app/bots/bot_controls.h"
#include "app/bots/level_bot.h"
#include "frame/ui_manager.h"

namespace {

class FiringRangeBot : public LevelBot {
public:
    void Step(BotContext& bot) override {
        if (bot.wantsLoss()) return;
        UIManager* ui = UIManager::Instance.get();
        if (!ui) return;
        if (start_.Step(bot, *ui)) return;
        // Anywhere fires; the middle of the range holds no button.
        const eng::Vec2 size = bot.screenSize();
        bot.PointerDown({size.x * 0.5f, size.y * 0.55f});
    }
    bool CanLose() const override { return true; }

private:
    StartTapper start_;
};

}  // namespace

TA_LEVEL_BOT("firingrange", FiringRangeBot);

#endif  // TA_HAVE_WORKSHOP
