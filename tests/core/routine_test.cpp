// Timed routines and delayed calls.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/runtime/runtime.h"
#include "test_components.h"

using namespace eng;

namespace {

class RoutineTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        host = &rt->scene().CreateObject("host").AddComponent<Everything>();
    }
    // Owned by the scene; the routines and delayed calls of the tests run on this component.
    Everything* host = nullptr;
    std::vector<std::string> trail;
};

// The coroutine keeps a reference to trail across its waits, so the vector must outlive it; the
// fixture member does. The seconds are copied.
Routine Seconds(std::vector<std::string>& trail, float s) {
    trail.push_back("begin");
    co_await WaitForSeconds{s};
    trail.push_back("after " + std::to_string(Time::frameCount()));
}

Routine Inner(std::vector<std::string>& trail) {
    trail.push_back("inner begin");
    co_await WaitNextFrame{};
    trail.push_back("inner end");
}

Routine Outer(std::vector<std::string>& trail) {
    trail.push_back("outer begin");
    co_await Inner(trail);
    trail.push_back("outer after inner");
    co_await Inner(trail);
    trail.push_back("outer end");
}

Routine Instant(std::vector<std::string>& trail) {
    trail.push_back("instant");
    co_return;
}

// Instant never waits, so the text after co_await is reached within the same StartRoutine call.
Routine WaitsOnInstant(std::vector<std::string>& trail) {
    co_await Instant(trail);
    trail.push_back("went on at once");
}

// The count goes up before each wait, so the first step already happens inside StartRoutine.
Routine Forever(int& steps) {
    for (;;) {
        ++steps;
        co_await WaitEndOfFrame{};
    }
}

// Waits first, so the exception is thrown when a frame resumes the routine and not out of
// StartRoutine.
Routine Fails() {
    co_await WaitNextFrame{};
    throw std::runtime_error("bad step");
}

}  // namespace

TEST_F(RoutineTest, StartRunsToFirstSuspension) {
    host->StartRoutine(Seconds(trail, 0.25f));
    EXPECT_EQ(trail, (std::vector<std::string>{"begin"}));
}

TEST_F(RoutineTest, WaitForSecondsResumesAtFirstFrameReachingIt) {
    host->StartRoutine(Seconds(trail, 0.25f));
    // Each frame advances 0.1 s: 0.25 is not reached at 0.2, and the third frame, at 0.3, is the
    // first past it.
    Frames(2);  // t = 0.2
    EXPECT_EQ(trail.size(), 1u);
    Frames(1);  // t = 0.3
    EXPECT_EQ(trail.back(), "after 3");
}

TEST_F(RoutineTest, NestedRoutineResumesParentWhenItEnds) {
    host->StartRoutine(Outer(trail));
    EXPECT_EQ(trail, (std::vector<std::string>{"outer begin", "inner begin"}));
    // In one frame the first Inner ends, Outer goes on and the second Inner begins. Returning to
    // the parent costs no extra frame, so two waits take two frames.
    Frames(1);
    EXPECT_EQ(trail, (std::vector<std::string>{"outer begin", "inner begin", "inner end", "outer after inner",
                                               "inner begin"}));
    Frames(1);
    EXPECT_EQ(trail.back(), "outer end");
}

TEST_F(RoutineTest, WaitingOnARoutineThatEndsAtOnceGoesOnAtOnce) {
    host->StartRoutine(WaitsOnInstant(trail));
    EXPECT_EQ(trail, (std::vector<std::string>{"instant", "went on at once"}));
}

TEST_F(RoutineTest, EndOfFrameRoutineStepsTwiceInItsFirstFrame) {
    int steps = 0;
    host->StartRoutine(Forever(steps));
    Frames(1);
    // One step at the start and one at the end of the first frame; after that one per frame.
    EXPECT_EQ(steps, 2);
    Frames(1);
    EXPECT_EQ(steps, 3);
}

TEST_F(RoutineTest, StopByHandleAndStoppingMissingLogsError) {
    int steps = 0;
    RoutineHandle h = host->StartRoutine(Forever(steps));
    Frames(1);
    host->StopRoutine(h);
    Frames(3);
    EXPECT_EQ(steps, 2);
    // Begun after the valid stop, so the two lines counted come from the two stops that find
    // nothing.
    log::Capture cap;
    host->StopRoutine(h);              // already stopped
    host->StopRoutine(RoutineHandle{});  // never started
    EXPECT_EQ(cap.lines().size(), 2u);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "StopRoutine"));
}

TEST_F(RoutineTest, FailingRoutineIsLoggedAndEnds) {
    log::Capture cap;
    host->StartRoutine(Fails());
    Frames(3);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "bad step"));
    // The exception does not escape from Frame, and the scheduler no longer counts the routine as
    // running.
    EXPECT_EQ(rt->scene().scheduler().RunningCount(), 0u);
}

TEST_F(RoutineTest, InvokeByNameAfterDelay) {
    host->Invoke("Poke", 0.25f);
    // Due before the earlier call: 0.05 falls in the first frame and 0.25 in the third, so calls
    // run by due time, not in the order they were made.
    host->Invoke("Poke", 0.05f);
    Frames(1);
    EXPECT_EQ(host->poked, 1);
    Frames(2);
    EXPECT_EQ(host->poked, 2);
    log::Capture cap;
    // An unknown name is logged by Invoke itself; no frame runs before the check.
    host->Invoke("NoSuchOperation", 0.1f);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "no operation named 'NoSuchOperation'"));
}

TEST_F(RoutineTest, CallsByNameConvertArguments) {
    std::string err;
    EXPECT_TRUE(Registry::Get().Call(*host, "PokeBy", OpArg{3}, &err));
    EXPECT_EQ(host->poked, 3);
    // An argument that cannot be converted makes the call return false with a reason in err.
    EXPECT_FALSE(Registry::Get().Call(*host, "PokeBy", OpArg{std::string("x")}, &err));
    EXPECT_NE(err.find("takes an int"), std::string::npos);
}
