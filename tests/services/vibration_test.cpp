#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/services/vibration.h"

using namespace eng;

TEST(Vibration, HeadlessCountsAndBackendsSwitchByName) {
    ASSERT_TRUE(Vibration::UseBackend("headless"));
    Vibration::Vibrate();
    Vibration::Vibrate();
    EXPECT_EQ(Vibration::headlessCount(), 2);

    log::Capture capture;
    EXPECT_FALSE(Vibration::UseBackend("no-such-backend"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "no-such-backend"));
    EXPECT_EQ(Vibration::headlessCount(), 2);  // kept

    struct Counting : VibrationBackend {
        int* n;
        explicit Counting(int* p) : n(p) {}
        void Vibrate() override { ++*n; }
    };
    int calls = 0;
    Vibration::RegisterBackend("custom", [&] { return std::make_shared<Counting>(&calls); });
    ASSERT_TRUE(Vibration::UseBackend("custom"));
    Vibration::Vibrate();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Vibration::headlessCount(), 0);

    Vibration::SetBackend(nullptr);
    Vibration::Vibrate();  // unsupported: nothing
    Vibration::UseBackend("headless");
}

// On a machine without haptic devices or rumble controllers (these test
// machines), the desktop backend takes the calls and does nothing with them:
// no counting as if headless, no line per call, and nothing after Shutdown.
TEST(Vibration, DesktopWithoutDevicesDoesNothing) {
    log::Capture logs;
    ASSERT_TRUE(Vibration::UseBackend("desktop"));
    ASSERT_NE(Vibration::backend(), nullptr);
    EXPECT_EQ(dynamic_cast<HeadlessVibration*>(Vibration::backend().get()), nullptr);
    const size_t setUp = logs.lines().size();  // at most one line: haptics unavailable
    EXPECT_LE(setUp, 1u);
    for (int i = 0; i < 50; ++i) Vibration::Vibrate();
    EXPECT_EQ(Vibration::headlessCount(), 0);
    EXPECT_EQ(logs.lines().size(), setUp) << "a call per frame must not write a line per frame";
    Vibration::Shutdown();
    EXPECT_EQ(Vibration::backend(), nullptr);
    Vibration::Vibrate();  // after shutdown: nothing, and no crash
    ASSERT_TRUE(Vibration::UseBackend("headless"));
    Vibration::Vibrate();
    EXPECT_EQ(Vibration::headlessCount(), 1);
}
