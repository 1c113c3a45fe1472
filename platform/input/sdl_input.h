// Turns SDL events into input events for InputSystem (the window module
// calls Handle for every event it polls). Mouse: the left button is the
// primary pointer. Touch: the first finger down is the primary pointer until
// it lifts; other fingers are ignored. Positions become pixels of
// eng::Screen with the origin at the bottom-left. Ignored while a replay plays.
#pragma once

#include <cstdint>

union SDL_Event;

namespace eng {

class SdlInputSource {
public:
    // True when the event was a pointer or key event (used or not).
    bool Handle(const SDL_Event& e);
    // Opens the device's accelerometer, if SDL reports one, so its tilt feeds
    // the input axes (InputSystem::SetTilt). False when there is none.
    bool OpenAccelerometer();

private:
    void* accelerometer_ = nullptr;  // SDL_Sensor
    bool finger_down_ = false;
    int64_t finger_ = 0;
};

}  // namespace eng
