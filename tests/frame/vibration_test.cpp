// Vibrate writes its log lines for every intensity and buzzes only for Default.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/services/vibration.h"
#include "toolkit/vibration.h"

using TarquelVibration::TarquelVibrations;
using TarquelVibration::VibrationIntensity;

// Each case runs through the real Vibrate with a counting backend in place of a device.
TEST(Vibrate, WritesItsLinesAndBuzzesOnlyForDefault) {
    struct Case {
        VibrationIntensity intensity;
        std::vector<std::string> lines;
        int buzzes;
    };
    const Case cases[] = {
        {VibrationIntensity::Default,
         {"Vibrated Start. Intensity: Default", "Vibrated Default. Intensity: Default"},
         1},
        {VibrationIntensity::Soft, {"Vibrated Start. Intensity: Soft"}, 0},
        {VibrationIntensity::Normal, {"Vibrated Start. Intensity: Normal"}, 0},
        {VibrationIntensity::Hard, {"Vibrated Start. Intensity: Hard"}, 0},
        {VibrationIntensity::None, {"Vibrated Start. Intensity: None"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.front());
        // A fresh backend per case starts its count at zero, so buzzes from an earlier case cannot
        // leak in.
        auto backend = std::make_shared<eng::HeadlessVibration>();
        eng::Vibration::SetBackend(backend);
        // Lives for one pass of the loop, so it must be created before Vibrate is called.
        eng::log::Capture logs;
        TarquelVibrations::Vibrate(c.intensity);
        std::vector<std::string> got;
        for (const eng::LogLine& l : logs.lines()) {
            EXPECT_EQ(l.level, eng::LogLevel::Info);
            got.push_back(l.text);
        }
        // Comparing whole vectors also catches extra, missing or reordered lines.
        EXPECT_EQ(got, c.lines);
        EXPECT_EQ(backend->count(), c.buzzes);
    }
    // Uninstalls the last case's backend so that later tests don't use it.
    eng::Vibration::SetBackend(nullptr);
}
