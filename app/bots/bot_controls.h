// Shared moves of the level bots: the start button, and the on-screen
// joystick worked by pointer drags (take it at its centre, steer from the
// next frame, let go).
#pragma once

#include <optional>

#include "app/bots/level_bot.h"
#include "frame/ui_manager.h"
#include "platform/core/math.h"
#include "platform/ui/joystick.h"

// A point of the start panel's "StartButtonDo" button that a press reaches
// (its centre, else the nearest such point along its width: a shown joystick
// may cover part of it), or nullopt.
std::optional<eng::Vec2> StartButtonPoint(const UIManager& ui);

// Taps the start button about every 20 steps while the start panel shows.
class StartTapper {
public:
    // Returns true while the start panel is up (the bot should do nothing else).
    bool Step(BotContext& bot, const UIManager& ui);

private:
    int since_tap_ = -1;
};

// Drags on one joystick. Axes are -1..1 per axis, as the stick reports them.
class JoystickHand {
public:
    // Where the joystick's background sits, or nullopt if it shows nowhere.
    static std::optional<eng::Vec2> Centre(const BotContext& bot, const eng::VirtualJoystick& stick);
    // Presses at the centre first (returns false in that step), then moves the
    // finger to give `axes`.
    bool Drive(BotContext& bot, const eng::VirtualJoystick& stick, eng::Vec2 axes);
    void Release(BotContext& bot);
    bool held() const { return held_; }

private:
    bool held_ = false;
};
