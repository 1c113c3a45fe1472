// One call to shake the phone at a named intensity. Only Default vibrates;
// every call writes an info line so the calls can be followed in the log.
#pragma once

#include <string>

namespace TarquelVibration {

enum class VibrationIntensity { Default = 0, Soft = 1, Normal = 2, Hard = 3, None = 4 };

// The intensity's name as the enumeration spells it ("Soft"); the number for
// a value outside the enumeration.
std::string ToString(VibrationIntensity intensity);

class TarquelVibrations {
  public:
    TarquelVibrations() = delete;
    // Main thread only; never fails (a device without a vibrator does nothing).
    static void Vibrate(VibrationIntensity vibrationIntensity);
};

}  // namespace TarquelVibration
