// The desktop vibration backend on SDL: a haptic device with simple rumble,
// else a game controller with rumble motors, else nothing.
#include <SDL.h>

#include "platform/core/log.h"
#include "platform/services/vibration.h"

namespace eng {
namespace {

// About the length of a phone's standard vibration.
constexpr Uint32 kDurationMs = 400;

class SdlVibration final : public VibrationBackend {
  public:
    SdlVibration() {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) {
            log::Warning(std::string("vibration: SDL haptics unavailable (") + SDL_GetError() +
                         "); vibration does nothing");
            return;
        }
        initialized_ = true;
    }
    ~SdlVibration() override {
        // After SDL_Quit the devices are already closed and freed.
        if (haptic_ && SDL_WasInit(SDL_INIT_HAPTIC)) SDL_HapticClose(haptic_);
        if (controller_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(controller_);
        if (initialized_ && SDL_WasInit(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER))
            SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
    }

    void Vibrate() override {
        if (!initialized_ || !SDL_WasInit(SDL_INIT_HAPTIC)) return;
        if (!haptic_ && !controller_) FindDevice();
        if (haptic_ && SDL_HapticRumblePlay(haptic_, 1.0f, kDurationMs) == 0) return;
        if (controller_ && SDL_GameControllerRumble(controller_, 0xFFFF, 0xFFFF, kDurationMs) == 0) return;
        // The device went away: look again next time.
        if (haptic_) SDL_HapticClose(haptic_);
        if (controller_) SDL_GameControllerClose(controller_);
        haptic_ = nullptr;
        controller_ = nullptr;
    }

  private:
    void FindDevice() {
        for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
                haptic_ = h;
            } else if (h) {
                SDL_HapticClose(h);
            }
        }
        if (haptic_) return;
        for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* c = SDL_GameControllerOpen(i);
            if (c && SDL_GameControllerHasRumble(c)) {
                controller_ = c;
            } else if (c) {
                SDL_GameControllerClose(c);
            }
        }
    }

    bool initialized_ = false;
    SDL_Haptic* haptic_ = nullptr;
    SDL_GameController* controller_ = nullptr;
};

}  // namespace

std::shared_ptr<VibrationBackend> MakeDesktopVibration() {
    return std::make_shared<SdlVibration>();
}

}  // namespace eng
