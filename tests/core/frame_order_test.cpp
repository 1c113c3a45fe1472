// The frame runs hooks in one written order; these tests pin it down.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/runtime/runtime.h"
#include "test_components.h"

using namespace eng;

namespace {

class FrameTest : public CoreTest {
protected:
    std::vector<std::string>& journal() { return Recorder::Journal(); }
};

// Records the later steps of the frame too: delayed calls, routines, end of frame.
class StepProbe : public Recorder {
public:
    StepProbe() : Recorder("p") {}
    void Update() override {
        Note("Update");
        // Only in the first frame; otherwise the second frame would queue another call and routine
        // and add entries to the journal.
        if (Time::frameCount() == 1) {
            // Even with a delay of 0 the call does not run inside this Update. It appears in the
            // next frame, after that frame's Update.
            CallLater(0, [this] { Note("Delayed"); });
            // The routine runs at once up to its first co_await, so RoutineStart directly follows
            // Update in the journal.
            StartRoutine(Steps());
        }
    }
    Routine Steps() {
        Note("RoutineStart");
        // Resumes after LateUpdate of the same frame.
        co_await WaitEndOfFrame{};
        Note("EndOfFrame");
        // Resumes in the following frame, after the delayed calls and before LateUpdate.
        co_await WaitNextFrame{};
        Note("NextFrame");
    }
};

// Creates a child component from Start, and another from Update.
class Spawner : public Recorder {
public:
    Spawner() : Recorder("s") {}
    void Start() override {
        Note("Start");
        auto& child = gameObject().scene().CreateObject("child");
        child.AddComponent<Recorder>("fromStart");
    }
    void Update() override {
        Note("Update");
        // Update runs every frame, but only one late object may appear, or the positions looked up
        // in the second frame would be unclear.
        if (!spawned) {
            spawned = true;
            auto& late = gameObject().scene().CreateObject("late");
            late.AddComponent<Recorder>("fromUpdate");
        }
    }
    bool spawned = false;
};

class Thrower : public Component {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

// A type of its own, because the execution order is registered per type and Recorder has to keep
// its own order.
class Early : public Recorder {
public:
    Early() : Recorder("early") {}
};

}  // namespace

TEST_F(FrameTest, HooksRunInFrameOrder) {
    auto& go = rt->scene().CreateObject("probe");
    go.AddComponent<StepProbe>();
    // 0.02 s is exactly the default fixed step, so each of the two frames holds one FixedUpdate.
    rt->Frame(0.02f);  // one physics step
    rt->Frame(0.02f);
    std::vector<std::string> expected = {
        "p.Awake",       "p.OnEnable",   "p.Start",      "p.FixedUpdate", "p.Update", "p.RoutineStart",
        "p.LateUpdate",  "p.EndOfFrame",                                               // frame 1
        "p.FixedUpdate", "p.Update",     "p.Delayed",    "p.NextFrame",   "p.LateUpdate"};  // frame 2
    // The whole journal is compared, so an extra or missing hook fails just as a wrong order does.
    EXPECT_EQ(journal(), expected);
}

TEST_F(FrameTest, FixedStepsFollowTheAccumulator) {
    auto& go = rt->scene().CreateObject("probe");
    go.AddComponent<Recorder>();
    // "r" is the name a Recorder writes under when none is given.
    auto fixed_count = [&] { return std::count(journal().begin(), journal().end(), "r.FixedUpdate"); };
    rt->Frame(0.01f);
    EXPECT_EQ(fixed_count(), 0);
    rt->Frame(0.01f);
    EXPECT_EQ(fixed_count(), 1);
    rt->Frame(0.05f);  // 0.05 holds two steps, 0.01 stays
    EXPECT_EQ(fixed_count(), 3);
    // Time moves on by the full frame lengths, 0.01 + 0.01 + 0.05, and not by the three physics
    // steps, which make only 0.06.
    EXPECT_NEAR(Time::time(), 0.07f, 1e-6);
}

TEST_F(FrameTest, StartCreatedInStartRunsSamePassCreatedInUpdateNextFrame) {
    auto& go = rt->scene().CreateObject("spawner");
    go.AddComponent<Spawner>();
    rt->Frame(1.f / 60);
    // Gives the index of the first match, or the journal's size when there is none. Below, less
    // than the size therefore means it happened, and equal to the size means it did not.
    auto pos = [&](const std::string& s) {
        return std::find(journal().begin(), journal().end(), s) - journal().begin();
    };
    // The child made in Start starts before anyone's first Update.
    EXPECT_LT(pos("fromStart.Start"), pos("s.Update"));
    // The one made in Update wakes at once but neither starts nor updates this frame.
    EXPECT_LT(pos("fromUpdate.Awake"), static_cast<long>(journal().size()));
    EXPECT_EQ(pos("fromUpdate.Start"), static_cast<long>(journal().size()));
    EXPECT_EQ(pos("fromUpdate.Update"), static_cast<long>(journal().size()));
    // Cleared so that the positions below belong to the second frame alone.
    journal().clear();
    rt->Frame(1.f / 60);
    EXPECT_LT(pos("fromUpdate.Start"), pos("fromUpdate.Update"));
}

TEST_F(FrameTest, ExecutionOrderDecidesStartOrder) {
    // Registered before any Early is added. The lower number starts first.
    Registry::Get().Add<Early>("Early").Order(-100);
    auto& a = rt->scene().CreateObject("a");
    // Created before the Early component, so creation order alone would start this one first and
    // the test would fail.
    a.AddComponent<Recorder>("late");
    auto& b = rt->scene().CreateObject("b");
    b.AddComponent<Early>();
    rt->Frame(1.f / 60);
    auto pos = [&](const std::string& s) {
        return std::find(journal().begin(), journal().end(), s) - journal().begin();
    };
    EXPECT_LT(pos("early.Start"), pos("late.Start"));
}

TEST_F(FrameTest, ThrowingHookIsLoggedAndFrameGoesOn) {
    log::Capture cap;
    // Good has to receive its Update in the same frame in which Bad throws.
    auto& bad = rt->scene().CreateObject("Bad");
    bad.AddComponent<Thrower>();
    auto& good = rt->scene().CreateObject("Good");
    good.AddComponent<Recorder>("good");
    rt->Frame(1.f / 60);
    // The line is checked in two pieces, hook and then object with reason; what stands between
    // them is left open.
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Update of "));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "on 'Bad' failed: boom"));
    EXPECT_NE(std::find(journal().begin(), journal().end(), "good.Update"), journal().end());
}

TEST_F(FrameTest, MissingReferenceNamesObjectAndHook) {
    struct UsesRef : Component {
        Ref<GameObject> target;
        // The reference is never set, so the arrow throws before SetActive is reached. The frame
        // turns that into an error line with the object's name.
        void Update() override { target->SetActive(false); }
    };
    log::Capture cap;
    auto& go = rt->scene().CreateObject("Holder");
    go.AddComponent<UsesRef>();
    rt->Frame(1.f / 60);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "on 'Holder' failed: a GameObject reference is not set"));
}

TEST_F(FrameTest, StartRunsOnceAndNotAgainOnReactivation) {
    auto& go = rt->scene().CreateObject("x");
    go.AddComponent<Recorder>();
    rt->Frame(1.f / 60);
    go.SetActive(false);
    rt->Frame(1.f / 60);
    go.SetActive(true);
    rt->Frame(1.f / 60);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.Start"), 1);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.Awake"), 1);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.OnEnable"), 2);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.OnDisable"), 1);
    // Three frames ran, but the object was inactive in the middle one, so there are two updates.
    // Coming back brings a second OnEnable but no new Awake or Start.
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.Update"), 2);
}
