/*
 * Finds where to press the start button and turns joystick axes into pointer drags. StartTapper
 * takes its point from StartButtonPoint and counts steps between taps; JoystickHand remembers
 * whether its finger is down, so the press precedes the first drag.
 */
#include "app/bots/bot_controls.h"

#include "platform/core/game_object.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

std::optional<eng::Vec2> StartButtonPoint(const UIManager& ui) {
    eng::GameObject* panel = ui.startPanel.get();
    if (!panel) return std::nullopt;
    for (eng::Button* b : panel->GetComponentsInChildren<eng::Button>()) {
        bool starts = false;
        for (const eng::BoundCall& call : b->onClick) starts |= call.op == "StartButtonDo";
        eng::UIRect* rect = b->GetComponent<eng::UIRect>();
        if (!starts || !b->usable() || !rect) continue;
        const eng::Rect r = eng::Ui::ScreenRect(*rect);
        const eng::Vec2 c = r.center();
        // Probes right and left of the centre in 1/42 widths; the last offset, 20/42, stays inside
        // the edge (200 of 210 pixels on a 420-pixel button).
        for (int k = 0; k <= 20; ++k)
            for (int side : {1, -1}) {
                const eng::Vec2 p{c.x + side * k * r.size.x / 42.f, c.y};
                if (eng::Ui::Hit(p) == b) return p;
            }
    }
    return std::nullopt;
}

bool StartTapper::Step(BotContext& bot, const UIManager& ui) {
    if (!ui.ShowStartPanel()) return false;
    // From -1 the first step gives 0 and taps; the next try comes 21 steps later, even if no point
    // was found.
    if (++since_tap_ > 20 || since_tap_ == 0) {
        since_tap_ = 0;
        if (auto p = StartButtonPoint(ui)) bot.Tap(*p);
    }
    return true;
}

std::optional<eng::Vec2> JoystickHand::Centre(const BotContext& bot, const eng::VirtualJoystick& stick) {
    if (stick.isHeld()) return stick.backgroundCenter();
    if (eng::UIRect* bg = stick.background.get()) return bot.ScreenPointOf(bg->gameObject());
    return bot.ScreenPointOf(stick.gameObject());
}

bool JoystickHand::Drive(BotContext& bot, const eng::VirtualJoystick& stick, eng::Vec2 axes) {
    const std::optional<eng::Vec2> centre = Centre(bot, stick);
    if (!centre) return false;
    if (!held_) {
        bot.PointerDown(*centre);
        held_ = true;
        return false;
    }
    // Radius 80, handleRange 1 and axes (0.5, 0) put the finger 40 pixels right of centre.
    const float radius = stick.radius() > 0 ? stick.radius() * stick.handleRange : 100.f;
    bot.PointerMove(*centre + axes * radius);
    return true;
}

void JoystickHand::Release(BotContext& bot) {
    if (!held_) return;
    bot.PointerUp();
    held_ = false;
}
