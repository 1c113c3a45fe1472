/*
 * Logs each vibration request, then passes it to the device only at the default intensity, with
 * ToString supplying the name for the log lines.
 */
#include "toolkit/vibration.h"

#include "platform/core/log.h"
#include "platform/services/vibration.h"

namespace TarquelVibration {

std::string ToString(VibrationIntensity intensity) {
    switch (intensity) {
        case VibrationIntensity::Default:
            return "Default";
        case VibrationIntensity::Soft:
            return "Soft";
        case VibrationIntensity::Normal:
            return "Normal";
        case VibrationIntensity::Hard:
            return "Hard";
        case VibrationIntensity::None:
            return "None";
    }
    return std::to_string(static_cast<int>(intensity));
}

// The first line is written before the filter, so Soft leaves one log line and no vibration, while
// Default leaves two and then calls the device.
void TarquelVibrations::Vibrate(VibrationIntensity vibrationIntensity) {
    eng::log::Info("Vibrated Start. Intensity: " + ToString(vibrationIntensity));
    // Only the default intensity reaches the device.
    if (vibrationIntensity != VibrationIntensity::Default) return;
    eng::log::Info("Vibrated Default. Intensity: " + ToString(vibrationIntensity));
    eng::Vibration::Vibrate();
}

}  // namespace TarquelVibration
