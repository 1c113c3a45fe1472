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

TEST(Vibration, DesktopWithoutDevicesDoesNothing) {
    ASSERT_TRUE(Vibration::UseBackend("desktop"));
    Vibration::Vibrate();
    Vibration::Vibrate();
    Vibration::Shutdown();
    Vibration::Vibrate();
    Vibration::UseBackend("headless");
}
