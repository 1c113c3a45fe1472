// Pointer and key state per frame, axes, scripts, and the SDL conversion.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/render/camera.h"

using namespace eng;
using Type = InputEvent::Type;

namespace {

// The InputSystem is one shared object, so whatever a test leaves behind would reach the next one.
// Reset therefore runs both before and after each test, and Configure with an empty object is
// called again because the axes test below loads settings of its own.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        in().Reset();
        in().Configure(nlohmann::json::object());
        // Expected positions depend on this size: SDL mouse y is flipped against 1920, touch
        // fractions are multiplied by it, and scripts written for 540 x 960 are scaled up to it.
        Screen::SetSize(1080, 1920);
    }
    void TearDown() override { in().Reset(); }
    static InputSystem& in() { return InputSystem::Get(); }
    // held / pressed / released as "HPR" letters, '-' when off.
    static std::string Flags() {
        // "HP-" is the frame of a press, "H--" a later held frame and "--R" the frame of the
        // release, in which the button no longer counts as held.
        std::string s;
        s += Input::GetMouseButton() ? 'H' : '-';
        s += Input::GetMouseButtonDown() ? 'P' : '-';
        s += Input::GetMouseButtonUp() ? 'R' : '-';
        return s;
    }
};

}  // namespace

TEST_F(InputTest, OnePressOrReleasePerFrameSoQuickTapsAreNotLost) {
    // Four events are queued before any frame starts. Frame 1 takes the press and the move but
    // stops at the release, since one frame may hold only one change of state. Frame 2 takes that
    // release and stops at the second press, frame 3 takes that press, and frame 4 finds the queue
    // empty and merely stays held.
    in().PushPointer(Type::Down, {10, 20});
    in().PushPointer(Type::Move, {30, 40});
    in().PushPointer(Type::Up, {50, 60});
    in().PushPointer(Type::Down, {70, 80});
    std::vector<std::string> seen;
    std::vector<Vec2> where;
    for (int f = 0; f < 4; ++f) {
        in().BeginFrame(1.f / 60);
        seen.push_back(Flags());
        where.push_back(Input::mousePosition());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"HP-", "--R", "HP-", "H--"}));
    EXPECT_EQ(where[0], Vec2(30, 40));  // moves after the press still apply in its frame
    EXPECT_EQ(where[1], Vec2(50, 60));
    EXPECT_EQ(where[2], Vec2(70, 80));
    EXPECT_FALSE(Input::GetMouseButton(1));  // only the primary pointer exists

    // Keys likewise; repeats of the same state change nothing.
    in().PushKey(Key::Space, true);
    // The repeated press must not use up a frame of its own, because the release is expected in
    // the very next frame after the press.
    in().PushKey(Key::Space, true);
    in().PushKey(Key::Space, false);
    in().BeginFrame(1.f / 60);
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    in().BeginFrame(1.f / 60);
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    // With nothing queued, the release flag drops again: it lasts exactly one frame.
    in().BeginFrame(1.f / 60);
    EXPECT_FALSE(Input::GetKeyUp(Key::Space));
}

TEST_F(InputTest, BotStateTurnsIntoEventsAtTheNextFrame) {
    // SetPointer states how the pointer should be, not what happened. A change from up to down
    // gives a press, while a second call with the same held state and a new position gives only a
    // move, as the "H--" below shows.
    in().SetPointer(true, {100, 100});
    EXPECT_FALSE(Input::GetMouseButton());  // not before the frame begins
    in().BeginFrame(0.1f);
    EXPECT_EQ(Flags(), "HP-");
    in().SetPointer(true, {120, 100});
    in().BeginFrame(0.1f);
    EXPECT_EQ(Flags(), "H--");
    EXPECT_EQ(Input::mousePosition(), Vec2(120, 100));
    in().SetPointer(false, {120, 100});
    // The pointer release and the key press land in the same frame, so the limit of one change per
    // frame does not make the pointer and the keys wait for each other.
    in().SetKey(Key::Backspace, true);
    in().BeginFrame(0.1f);
    EXPECT_EQ(Flags(), "--R");
    EXPECT_TRUE(Input::GetKeyDown(Key::Backspace));
}

TEST_F(InputTest, AxesRampAtSensitivityAndGravityAndSnapOnReversal) {
    // Only Vertical is set here. Horizontal stays on its default of 3 per second both ways, so the
    // table also checks that naming one axis leaves the other alone.
    in().Configure(nlohmann::json::parse(R"({"axes": {"Vertical": {"sensitivity": 10, "gravity": 5}}})"));
    // The rows run in order on the same axis state, so each expected value builds on the row
    // before it and a row cannot be moved or removed alone.
    struct Step {
        Key key;
        bool down;  // applied before the frame (Count = nothing)
        float horizontal, vertical;
    };
    const Step steps[] = {
        {Key::D, true, 0.3f, 0},           // 3/s * 0.1 s
        {Key::Count, false, 0.6f, 0},
        {Key::Up, true, 0.9f, 1},          // Vertical: 10/s, capped at 1
        {Key::Count, false, 1, 1},
        {Key::Up, false, 1, 0.5f},         // back at 5/s
        {Key::D, false, 0.7f, 0},          // back at 3/s
        {Key::Left, true, -0.3f, 0},       // reversed: snaps to 0 first
        {Key::Count, false, -0.6f, 0},
    };
    // Each frame lasts 0.1 s, so Horizontal moves by 0.3 a step: 0.3, 0.6, 0.9, then 1 instead of
    // 1.2. Releasing D brings it back to 0.7. Pressing Left then drops it to 0 before the step,
    // giving -0.3; without the snap it would read 0.4.
    for (const Step& s : steps) {
        if (s.key != Key::Count) in().PushKey(s.key, s.down);
        in().BeginFrame(0.1f);
        EXPECT_NEAR(Input::GetAxis("Horizontal"), s.horizontal, 1e-5f);
        EXPECT_NEAR(Input::GetAxis("Vertical"), s.vertical, 1e-5f);
    }
    // The raw value ignores the ramp: it is already -1 while the smoothed axis has only reached
    // -0.6.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1);
    // Left is still held from the table, so two keys now pull left against one pulling right. The
    // result is still 0, because several keys for one direction count once.
    in().PushKey(Key::A, true);
    in().PushKey(Key::D, true);
    in().BeginFrame(0.1f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0);  // left and right cancel

    log::Capture capture;
    EXPECT_EQ(Input::GetAxis("Jump"), 0);
    // The unknown name is read twice on purpose: both reads give 0, but only the first may log, so
    // a game that asks every frame does not flood the log.
    EXPECT_EQ(Input::GetAxis("Jump"), 0);
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "no input axis named 'Jump'"));
}

// A script's frame time holds from its frame on, also after the script's last event.
TEST_F(InputTest, AScriptsFrameTimeOutlastsItsLastEvent) {
    std::string error;
    ASSERT_TRUE(in().StartScript(nlohmann::json::parse(R"({"events": [{"frame": 1, "type": "dt", "dt": 0.025}]})"),
                                 "dt.json", error))
        << error;
    for (int frame = 0; frame < 5; ++frame) {
        // The time is asked for before BeginFrame, so it belongs to the frame about to start. The
        // first pass reads script frame 1, which holds the event; the other four come after the
        // last event and must still find 0.025. The ASSERT also guards the dereference below.
        ASSERT_TRUE(in().ReplayDeltaTime()) << "frame " << frame;
        EXPECT_FLOAT_EQ(*in().ReplayDeltaTime(), 0.025f);
        in().BeginFrame(0.025f);
    }
    in().StopReplay();
    EXPECT_FALSE(in().ReplayDeltaTime());
}

// On-screen sticks and the device's tilt add to the key axes, clamped.
TEST_F(InputTest, FedValuesAndTheTiltAddToTheAxes) {
    in().BeginFrame(0.1f);
    // A fed value counts at once, in the current frame and without a ramp. The raw axis turns the
    // same 0.5 into a full 1.
    in().FeedAxis("Horizontal", 0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.f);
    in().BeginFrame(0.1f);  // fed values last one frame
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.f);
    in().SetTilt({-0.4f, 3.f});  // clamped
    in().BeginFrame(0.1f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.4f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.f);
    // The tilt of -0.4 is still in force, so the sum is -1.4 before it is clamped to -1.
    in().FeedAxis("Horizontal", -1.f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.f);
    in().BeginFrame(0.1f);  // the tilt stays until it changes
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.f);
    // A NaN from the sensor has to count as 0. Passed on, it would spread into whatever the game
    // computes from the axis.
    in().SetTilt({std::nanf(""), 0});
    in().BeginFrame(0.1f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.f);
}

TEST_F(InputTest, ScriptPlaysEventsByFrameAndRejectsBadData) {
    std::string err;
    // Script frames count from 1 while the loop below counts from 0, so an event of frame 2 shows
    // up in seen[1]. The "up" event has no coordinates, which is allowed for that type.
    auto script = nlohmann::json::parse(R"({"screen": [540, 960], "events": [
        {"frame": 2, "type": "down", "x": 270, "y": 480},
        {"frame": 3, "type": "move", "x": 100, "y": 50},
        {"frame": 5, "type": "up"},
        {"frame": 5, "type": "key", "key": "Escape", "down": true}]})");
    ASSERT_TRUE(in().StartScript(script, "bot.json", err)) << err;
    in().PushPointer(Type::Down, {1, 1});  // live input is ignored while a script plays
    std::vector<std::string> seen;
    for (int f = 0; f < 6; ++f) {
        in().BeginFrame(1.f / 60);
        seen.push_back(Flags() + (Input::GetKey(Key::Escape) ? "E" : "-"));
        // This pass is script frame 3. Both sides of the screen are twice the script's, so (100,
        // 50) becomes (200, 100).
        if (f == 2) {
            EXPECT_EQ(Input::mousePosition(), Vec2(200, 100));  // scaled from 540x960
        }
    }
    // Frame 5 carries both the release and the key, and both take effect in it. Escape stays held
    // in frame 6, since the end of a script does not let go of keys.
    EXPECT_EQ(seen, (std::vector<std::string>{"----", "HP--", "H---", "H---", "--RE", "---E"}));
    EXPECT_FALSE(in().replaying());

    struct Bad {
        const char* doc;
        const char* fragment;
    };
    // Each fragment checks that the message names the faulty field, not just that loading failed.
    // Several numbers are valid JSON but do not fit the type they end up in: 4294967297 is 2^32 +
    // 1 and would wrap to frame 1 in 32 bits, 2147483648 is one past the largest int, and 1e39 is
    // beyond the range of a float.
    const Bad bad[] = {
        {R"({"evts": []})", "bot.json: an input script is"},
        {R"({"events": [{"type": "down", "x": 1, "y": 1}]})", "events[0].frame"},
        {R"({"events": [{"frame": 0, "type": "up"}]})", "events[0].frame"},
        {R"({"events": [{"frame": 1, "type": "tap"}]})", "unknown type \"tap\""},
        {R"({"events": [{"frame": 1, "type": "down", "x": "a", "y": 1}]})", "events[0].x"},
        {R"({"events": [{"frame": 1, "type": "move", "x": 1}]})", "events[0].y: missing"},
        {R"({"events": [{"frame": 1, "type": "key", "key": "Q"}]})", "events[0].key: expected a key name (Space,"},
        {R"({"events": [{"frame": 1, "type": "key", "key": "W", "down": 1}]})", "events[0].down"},
        {R"({"screen": [0, 5], "events": []})", "screen"},
        {R"({"events": [{"frame": 1, "type": "dt", "dt": -1}]})", "events[0].dt"},
        {R"({"events": [{"frame": 4294967297, "type": "up"}]})", "events[0].frame: expected a frame number 1.."},
        {R"({"events": [{"frame": 2147483648, "type": "up"}]})", "events[0].frame"},
        {R"({"events": [{"frame": 1.5, "type": "up"}]})", "events[0].frame"},
        {R"({"screen": [1e-30, 1e-30], "events": []})", "screen: expected [width, height] in pixels (1..16384)"},
        {R"({"screen": [1080, 1e39], "events": []})", "screen"},
        {R"({"events": [{"frame": 1, "type": "down", "x": 1e39, "y": 1}]})", "events[0].x: expected a number within"},
        {R"({"events": [{"frame": 1, "type": "dt", "dt": 1e300}]})", "events[0].dt"},
    };
    for (const Bad& b : bad) {
        // Cleared so that a message left by the previous case cannot satisfy this one's search.
        err.clear();
        EXPECT_FALSE(in().StartScript(nlohmann::json::parse(b.doc), "bot.json", err)) << b.doc;
        EXPECT_NE(err.find(b.fragment), std::string::npos) << err;
        // A refused script must not leave a replay half started, or live input would be ignored
        // from then on.
        EXPECT_FALSE(in().replaying());
    }
    EXPECT_FALSE(in().StartReplay("/nonexistent/replay.json", err));
    EXPECT_NE(err.find("cannot open"), std::string::npos);
}

TEST_F(InputTest, ReplayFilesThatCannotBeReadSayWhereAndFrameTimesFollowTheScript) {
    const std::string path = std::string(TA_BUILD_DIR) + "/input_bad_replay.json";
    // The first text lacks a comma after the 2 on its second line. The parser notices once it has
    // read the whole "type" token, which spans columns 15 to 20, hence column 20. The number 1e999
    // does not even fit a double, so the parser itself refuses it, unlike the 1e300 in the test
    // above.
    struct Case {
        std::string text;
        const char* fragment;
    } cases[] = {
        {R"({"events": [{"frame": 1, "type": "up"},)" "\n" R"(  {"frame": 2 "type": "up"}]})",
         "not valid JSON: parse error at line 2, column 20"},
        {R"({"events": [{"frame": 1, "type": "dt", "dt": 1e999}]})", "number overflow"},
        {std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 128"},
    };
    std::string err;
    for (const Case& c : cases) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before StartReplay opens it.
        std::ofstream(path, std::ios::trunc) << c.text;
        EXPECT_FALSE(in().StartReplay(path, err));
        EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
        // The nested case is 200,000 characters long, so this bound proves that the message does
        // not quote the whole input.
        EXPECT_LT(err.size(), 400u);
    }
    std::remove(path.c_str());

    // Frame times change where the script says, read as the frames go by.
    auto script = nlohmann::json::parse(R"({"events": [
        {"frame": 1, "type": "dt", "dt": 0.02}, {"frame": 3, "type": "dt", "dt": 0.05},
        {"frame": 3, "type": "down", "x": 1, "y": 1}, {"frame": 6, "type": "up"}]})");
    ASSERT_TRUE(in().StartScript(script, "dt.json", err)) << err;
    std::vector<float> dts;
    // Pass f asks for the time of script frame f + 1. Frames 1 and 2 get 0.02, and the change at
    // frame 3 gives 0.05 from the third pass on. A missing time would show up as -1.
    for (int f = 0; f < 6; ++f) {
        dts.push_back(in().ReplayDeltaTime().value_or(-1));
        EXPECT_EQ(in().ReplayDeltaTime().value_or(-1), dts.back());  // asking twice changes nothing
        in().BeginFrame(dts.back());
    }
    EXPECT_EQ(dts, (std::vector<float>{0.02f, 0.02f, 0.05f, 0.05f, 0.05f, 0.05f}));
    ASSERT_TRUE(in().StartScript(script, "dt.json", err)) << err;  // a new script starts afresh
    // The last run ended on 0.05, so reading 0.02 shows that the old script's time was dropped.
    EXPECT_EQ(in().ReplayDeltaTime(), 0.02f);
}

TEST_F(InputTest, RecordingCutShortByACrashStillReplays) {
    std::string path = std::string(TA_BUILD_DIR) + "/input_crash_recording.json";
    std::string err;
    ASSERT_TRUE(in().StartRecording(path, err)) << err;
    in().SetPointer(true, {10, 10});
    in().BeginFrame(0.02f);
    in().SetPointer(true, {20, 30});
    in().BeginFrame(0.02f);
    in().SetKey(Key::W, true);
    in().BeginFrame(0.03f);
    // No StopRecording: the file is what a killed game leaves, minus a torn last line.
    std::ifstream f(path);
    std::string text((std::istreambuf_iterator<char>(f)), {});
    // Nothing has closed the recording yet, so finding the key of the third frame proves that
    // events reach the disk as frames pass and do not wait for StopRecording.
    ASSERT_NE(text.find("\"type\":\"key\""), std::string::npos) << "written as it goes";
    in().Reset();  // closes the file; then put back what the crash left
    // The snapshot taken before Reset replaces the closed file, with half an event added. The
    // reader has to drop that torn line and keep all the complete ones before it.
    std::ofstream(path, std::ios::trunc) << text << "\n,{\"frame\":4,\"ty";

    log::Capture capture;
    ASSERT_TRUE(in().StartReplay(path, err)) << err;
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "cut short"));
    EXPECT_EQ(in().ReplayDeltaTime(), 0.02f);
    in().BeginFrame(0.02f);
    EXPECT_EQ(Flags(), "HP-");
    in().BeginFrame(0.02f);
    EXPECT_EQ(Input::mousePosition(), Vec2(20, 30));
    // Asked before the third BeginFrame, this is already the third frame's time: frames 1 and 2
    // were recorded at 0.02 and this one at 0.03.
    EXPECT_EQ(in().ReplayDeltaTime(), 0.03f);
    in().BeginFrame(0.03f);
    EXPECT_TRUE(Input::GetKeyDown(Key::W));
    std::remove(path.c_str());
}

// A windowed run closed with Escape: the key arrives after the last frame,
// yet the recording ends with it, so its replay ends there too.
TEST_F(InputTest, TheEscapeThatEndsARecordedRunIsInTheRecording) {
    std::string path = std::string(TA_BUILD_DIR) + "/input_escape_recording.json";
    std::string err;
    ASSERT_TRUE(in().StartRecording(path, err)) << err;
    in().BeginFrame(0.02f);
    in().BeginFrame(0.02f);
    // Two frames have gone by and the key is still waiting in the queue. StopRecording has to
    // write it as an event of frame 3, which is why the replay shows it only after a third
    // BeginFrame.
    in().PushKey(Key::Escape, true);  // the window quits before another frame
    in().StopRecording();
    // Clears the live Escape as well, so the one seen below can only come from the file.
    in().Reset();
    ASSERT_TRUE(in().StartReplay(path, err)) << err;
    in().BeginFrame(0.02f);
    in().BeginFrame(0.02f);
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    in().BeginFrame(0.02f);
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    std::remove(path.c_str());
}

TEST_F(InputTest, SdlMouseTouchAndKeysBecomePrimaryPointerEvents) {
    SdlInputSource sdl;
    // SDL_Event is a union whose type says which member is valid, so each helper zeroes it and
    // fills only the member that fits its type.
    auto button = [](Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    };
    // SDL gives finger positions as fractions of the window from 0 to 1, not in pixels, with y
    // growing downwards.
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    auto key = [](Uint32 type, SDL_Keycode k, int repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.repeat = repeat;
        return e;
    };

    // Handle returns true for an event it uses; the window event at the end of the test gets
    // false.
    EXPECT_TRUE(sdl.Handle(button(SDL_MOUSEBUTTONDOWN, 100, 200)));
    in().BeginFrame(0.02f);
    EXPECT_EQ(Flags(), "HP-");
    EXPECT_EQ(Input::mousePosition(), Vec2(100, 1920 - 200));  // origin bottom-left
    sdl.Handle(button(SDL_MOUSEBUTTONUP, 100, 200));
    in().BeginFrame(0.02f);
    EXPECT_EQ(Flags(), "--R");

    // Touch: the first finger leads; a second finger and synthetic mouse events are ignored.
    sdl.Handle(finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f));
    // SDL also makes up mouse events from touches and marks them with this id. If they counted,
    // the pointer would jump to this event's corner position.
    sdl.Handle(button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID));
    sdl.Handle(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
    in().BeginFrame(0.02f);
    EXPECT_EQ(Flags(), "HP-");
    // 0.25 * 1080 is 270, and with y flipped (1 - 0.75) * 1920 is 480.
    EXPECT_EQ(Input::mousePosition(), Vec2(270, 480));
    sdl.Handle(finger(SDL_FINGERMOTION, 8, 0.5f, 0.5f));
    // The second finger lifts while the first is still down. This must not release the pointer, so
    // the flags below stay "H--".
    sdl.Handle(finger(SDL_FINGERUP, 8, 0.5f, 0.5f));
    sdl.Handle(finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    in().BeginFrame(0.02f);
    EXPECT_EQ(Flags(), "H--");
    EXPECT_EQ(Input::mousePosition(), Vec2(540, 960));
    sdl.Handle(finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    in().BeginFrame(0.02f);
    EXPECT_EQ(Flags(), "--R");

    sdl.Handle(key(SDL_KEYDOWN, SDLK_a));
    // The repeat SDL sends for a key held down must not count as a new press.
    sdl.Handle(key(SDL_KEYDOWN, SDLK_a, 1));
    sdl.Handle(key(SDL_KEYDOWN, SDLK_q));  // not a key the game reads
    in().BeginFrame(0.02f);
    EXPECT_TRUE(Input::GetKeyDown(Key::A));
    sdl.Handle(key(SDL_KEYUP, SDLK_a));
    in().BeginFrame(0.02f);
    EXPECT_TRUE(Input::GetKeyUp(Key::A));
    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    EXPECT_FALSE(sdl.Handle(other));
}
