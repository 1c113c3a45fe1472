// Device vibration: one standard buzz, no duration or pattern.
//
// Calls go to the current backend, chosen by name from a registry:
//   "headless" (the default) counts calls and does nothing else;
//   "desktop"  rumbles the first haptic device or game controller with
//              rumble (SDL), and does nothing where there is none.
// Where vibration is unsupported a call is a no-op. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {

class VibrationBackend {
  public:
    virtual ~VibrationBackend() = default;
    virtual void Vibrate() = 0;
};

// Counts calls (tests read count()).
class HeadlessVibration final : public VibrationBackend {
  public:
    void Vibrate() override { ++count_; }
    int count() const { return count_; }

  private:
    int count_ = 0;
};

class Vibration {
  public:
    Vibration() = delete;
    // One standard vibration through the current backend.
    static void Vibrate();

    using Factory = std::function<std::shared_ptr<VibrationBackend>()>;
    // Adds or replaces a named backend ("headless" and "desktop" are built in).
    static void RegisterBackend(const std::string& name, Factory factory);
    // Switches to a registered backend; false (and a warning) for an unknown name.
    static bool UseBackend(const std::string& name);
    // Sets the backend directly (nullptr: vibration does nothing).
    static void SetBackend(std::shared_ptr<VibrationBackend> backend);
    static std::shared_ptr<VibrationBackend> backend();
    // The calls seen by the headless backend when it is current, else 0.
    static int headlessCount();
    // Releases the backend (before SDL shuts down); calls then do nothing.
    static void Shutdown();
};

// The SDL haptic / controller rumble backend ("desktop").
std::shared_ptr<VibrationBackend> MakeDesktopVibration();

}  // namespace eng
