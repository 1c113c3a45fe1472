// The monkey (--monkey): its input goes through the real input path and is
// the same for the same seed (a recording of two runs is byte for byte the
// same), it never presses the debug keys, and it counts every "failed" log
// line whatever the console shows.
#include <gtest/gtest.h>

#include "app/game_modules.h"
#include "app/monkey.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "tests/support/temp_dir.h"

namespace {

class MonkeyRun : public ::testing::Test {
protected:
    void SetUp() override {
        eng::SetUserDataDir(dir.path.string());
        eng::Preferences::Open(dir.path);
        eng::Screen::SetSize(1080, 1920);
        RegisterGameModules();
        eng::data::Install();
    }
    void TearDown() override { eng::Preferences::Close(); }

    // Plays the main scene (the stored progress: the first level) for
    // `frames` frames of monkey input; returns the recording of its input.
    std::string Record(uint64_t seed, int frames, const std::string& name) {
        eng::Clock::Reset();
        eng::InputSystem::Get().Reset();
        eng::Random::Seed(seed);
        eng::Preferences::Get().DeleteAll();
        const std::string path = (dir.path / name).string();
        std::string err;
        EXPECT_TRUE(eng::InputSystem::Get().StartRecording(path, err)) << err;
        {
            eng::Runtime rt;
            EXPECT_TRUE(rt.LoadScene("scenes/main", err)) << err;
            Monkey monkey(seed);
            for (int i = 0; i < frames; ++i) {
                monkey.BeforeFrame();
                rt.Frame(1.f / 60.f);
                monkey.AfterFrame();
            }
            EXPECT_EQ(monkey.frames(), frames);
            EXPECT_EQ(monkey.failures(), 0) << monkey.Report(rt.reloads());
        }
        eng::InputSystem::Get().StopRecording();
        return ReadFile(path);
    }

    TempDir dir;
};

TEST_F(MonkeyRun, SameSeedSameInputNoDebugKeys) {
    const std::string a = Record(11, 900, "a.json");
    const std::string b = Record(11, 900, "b.json");
    const std::string c = Record(12, 900, "c.json");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (const std::string* r : {&a, &c}) {
        EXPECT_NE(r->find("\"down\""), std::string::npos) << "no press in 15 s";
        EXPECT_NE(r->find("\"move\""), std::string::npos) << "no drag or sweep in 15 s";
        EXPECT_EQ(r->find("\"Space\""), std::string::npos);
        EXPECT_EQ(r->find("\"Backspace\""), std::string::npos);
        EXPECT_EQ(r->find("\"Escape\""), std::string::npos);
    }
}

TEST(Monkey, CountsFailedLinesOfAnyLevelAndReportsThem) {
    eng::log::SetConsoleEnabled(false);
    Monkey monkey(5);
    eng::log::Info("a line that has nothing to say");
    eng::log::Error("Update of Spinner on 'Wheel' failed: boom");
    eng::log::Warning("material load failed: no such texture");
    eng::log::SetConsoleEnabled(true);
    EXPECT_EQ(monkey.failures(), 2);
    const std::string report = monkey.Report(0);
    EXPECT_NE(report.find("seed 5, 0 frames, 2 hook errors"), std::string::npos) << report;
    EXPECT_NE(report.find("monkey: failed: Update of Spinner on 'Wheel' failed: boom"), std::string::npos) << report;
}

}  // namespace
