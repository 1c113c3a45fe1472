#include "platform/input/sdl_input.h"

#include <SDL.h>

#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace eng {
namespace {

std::optional<Key> MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_RETURN: return Key::Return;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_w: return Key::W;
        case SDLK_a: return Key::A;
        case SDLK_s: return Key::S;
        case SDLK_d: return Key::D;
        case SDLK_F1: return Key::F1;
        default: return std::nullopt;
    }
}

// Window points (origin top-left) to screen pixels (origin bottom-left).
Vec2 FromWindow(Uint32 window_id, int x, int y) {
    float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    int w = 0, h = 0;
    if (SDL_Window* win = window_id ? SDL_GetWindowFromID(window_id) : nullptr) SDL_GetWindowSize(win, &w, &h);
    float kx = w > 0 ? sw / static_cast<float>(w) : 1.f;
    float ky = h > 0 ? sh / static_cast<float>(h) : 1.f;
    return {static_cast<float>(x) * kx, sh - static_cast<float>(y) * ky};
}

// Normalised touch coordinates (origin top-left) to screen pixels.
Vec2 FromTouch(float x, float y) {
    return {x * static_cast<float>(Screen::width()), (1.f - y) * static_cast<float>(Screen::height())};
}

// Gravity along the screen's x and y axes (m/s^2) to a tilt of -1..1: a lean
// of about 30 degrees is full, under about 5 degrees is nothing.
float TiltOf(float gravity_along) {
    float t = gravity_along / (9.81f * 0.5f);
    if (t > -0.09f && t < 0.09f) return 0.f;
    return Clamp(t, -1.f, 1.f);
}

}  // namespace

bool SdlInputSource::OpenAccelerometer() {
    if (accelerometer_) return true;
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return false;
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            accelerometer_ = SDL_SensorOpen(i);
            break;
        }
    return accelerometer_ != nullptr;
}

bool SdlInputSource::Handle(const SDL_Event& e) {
    InputSystem& in = InputSystem::Get();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as synthetic mouse events: the finger path handles them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            in.PushPointer(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::Down : InputEvent::Type::Up,
                           FromWindow(e.button.windowID, e.button.x, e.button.y));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            in.PushPointer(InputEvent::Type::Move, FromWindow(e.motion.windowID, e.motion.x, e.motion.y));
            return true;
        case SDL_FINGERDOWN:
            if (finger_down_) return true;  // only the first finger counts
            finger_down_ = true;
            finger_ = e.tfinger.fingerId;
            in.PushPointer(InputEvent::Type::Down, FromTouch(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_FINGERMOTION:
            if (finger_down_ && e.tfinger.fingerId == finger_)
                in.PushPointer(InputEvent::Type::Move, FromTouch(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_FINGERUP:
            if (finger_down_ && e.tfinger.fingerId == finger_) {
                finger_down_ = false;
                in.PushPointer(InputEvent::Type::Up, FromTouch(e.tfinger.x, e.tfinger.y));
            }
            return true;
        case SDL_SENSORUPDATE:
            // Portrait: leaning the right edge down pulls gravity towards +x;
            // leaning the top edge away pulls it towards +y.
            if (accelerometer_ && e.sensor.which == SDL_SensorGetInstanceID(static_cast<SDL_Sensor*>(accelerometer_)))
                InputSystem::Get().SetTilt({TiltOf(-e.sensor.data[0]), TiltOf(-e.sensor.data[1])});
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) return true;
            if (auto k = MapKey(e.key.keysym.sym)) in.PushKey(*k, e.type == SDL_KEYDOWN);
            return true;
        default:
            return false;
    }
}

}  // namespace eng
