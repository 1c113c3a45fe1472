// The box sequence: which box comes first, the tilts, the camera, the show
// and the win.
#include "pillbox_fixture.h"

#include "frame/game_manager.h"
#include "platform/anim/particle_effect.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/preferences.h"

namespace {

bool Near(const eng::Vec3& a, const eng::Vec3& b, float eps = 1e-3f) { return glm::length(a - b) < eps; }
// A quaternion and its negative are the same rotation, so the sign of the dot product is dropped.
// The dot is the cosine of half the angle between the two: the default eps of 1e-3 accepts about 5
// degrees of difference, 1e-5 about half a degree.
bool SameRotation(const eng::Quat& a, const eng::Quat& b, float eps = 1e-3f) {
    return std::fabs(std::fabs(glm::dot(a, b)) - 1.f) < eps;
}

class PillboxSequence : public PillboxTest {
protected:
    // The frame at the end lets Start run on the rig, so a test body begins with components that
    // are already started.
    void SetUp() override {
        PillboxTest::SetUp();
        BuildRig();
        Frames(1);
    }
    // Calls the trigger handlers directly, so no piece has to fall into place. Pieces 1 to 5 go to
    // the first side and 6 to 10 to the last; the tenth brings the total to the rig's target of
    // 10, and it lands on the last side.
    void Fill(char first, char last) {
        int n = 1;
        for (int i = 0; i < 5; ++i) counter(first).OnTriggerEnter(piece(n++));
        for (int i = 0; i < 5; ++i) counter(last).OnTriggerEnter(piece(n++));
    }
    eng::Transform& camera() { return eng::Camera::main()->transform(); }
    DrugBoxControler& steering(int box) { return Comp<DrugBoxControler>("BulletBox" + std::to_string(box)); }
};

TEST_F(PillboxSequence, TheSideThatReachesTheTargetDecidesTheFirstBox) {
    struct Case {
        char first, last;
        int box;
        eng::Vec3 tilt, arrival, arrivalEuler;
        const char* hint;
        const char* marker;
        float alpha;
    };
    const Case cases[] = {
        {'R', 'L', 2, {-8.35f, -81.7f, 25.14f}, {1.81f, -4.544f, -2.66f}, {0.91f, 74, 35}, "Hint2", "CamFillin2Pos", 0.2f},
        {'L', 'R', 1, {8.5f, -116.7f, 25.14f}, {-0.272f, -4.444f, -3.08f}, {-18, 95, 33}, "Hint1", "CamFillinPos", 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("last piece into ") + c.last);
        // The framework has already run SetUp before the body, so each case takes that rig down
        // first and builds its own. Counts, log lines and destroyed objects of one case therefore
        // don't reach the next.
        TearDown();
        SetUp();
        Fill(c.first, c.last);
        Frames(1);
        EXPECT_FALSE(Obj(c.hint).activeSelf());  // the tilt is still running
        EXPECT_EQ(scene().Find("Cubuk"), nullptr);  // the stick is gone at once
        Seconds(1.f);
        auto& table = Obj("Table").transform();
        EXPECT_TRUE(SameRotation(table.localRotation(), eng::Euler(c.tilt)));
        EXPECT_TRUE(Obj(c.hint).activeSelf());
        EXPECT_TRUE(steering(c.box).enabled());
        // 3 - box names the other box: 1 gives 2 and 2 gives 1. Its steering must stay off until
        // its own turn comes.
        EXPECT_FALSE(steering(3 - c.box).enabled());
        EXPECT_EQ(events().eventCounter, 1);
        // The tilt has ended by the first second; the box and the camera are given until the
        // second one to arrive.
        Seconds(1.f);
        auto& box = Obj("BulletBox" + std::to_string(c.box)).transform();
        EXPECT_TRUE(Near(box.localPosition(), c.arrival));
        EXPECT_TRUE(SameRotation(box.localRotation(), eng::Euler(c.arrivalEuler)));
        EXPECT_TRUE(Near(camera().position(), Obj(c.marker).transform().position()));
        EXPECT_TRUE(SameRotation(camera().rotation(), eng::Euler(15, 0, 0)));  // the camera keeps its rotation
        // The hint fades back and forth between full and its alpha.
        auto* r = Obj(c.hint).GetComponentInChildren<eng::MeshRenderer>();
        // Starting from the wrong ends makes the first sample replace both values. The 70 frames,
        // a little over a second, have to take in both the brightest and the faintest point of the
        // fade.
        float lo = 1, hi = 0;
        for (int i = 0; i < 70; ++i) {
            Frames(1);
            lo = std::min(lo, r->material().color().a);
            hi = std::max(hi, r->material().color().a);
        }
        EXPECT_NEAR(lo, c.alpha, 0.02f);
        EXPECT_NEAR(hi, 1.f, 0.02f);
        EXPECT_FALSE(log->Contains(eng::LogLevel::Error, ""));
    }
}

// The two events are called directly, without the counters. Each gets 1.1 s, enough for a
// one-second tilt to finish before the next begins, and each adds one to eventCounter and switches
// on the steering of one box.
TEST_F(PillboxSequence, TheSecondTiltFindsTheStickGoneAndGoesOn) {
    events().CorrectEventRtoL();
    Seconds(1.1f);
    events().CorrectEventLtoR();
    Seconds(1.1f);
    EXPECT_EQ(events().eventCounter, 2);
    EXPECT_TRUE(steering(1).enabled());
    EXPECT_TRUE(steering(2).enabled());
    EXPECT_FALSE(log->Contains(eng::LogLevel::Error, ""));
}

TEST_F(PillboxSequence, TheLevelIsWonOnceAfterTheShrinkAndTheBoxesKeepTurning) {
    events().eventCounter = 2;
    events().IlacShow();
    Seconds(2.1f);  // boxes in place (1 s delay + 1 s), the shrink under way
    // Together with the check after the next 0.45 s this brackets the win: not yet at 2.1 s,
    // reached by 2.55 s. A win given before the shrink is over would fail here.
    EXPECT_NE(GameManager::Instance->state, GameManager::GameState::Win);
    EXPECT_TRUE(Comp<eng::ParticleEffect>("Glow1").isPlaying());
    EXPECT_TRUE(Comp<eng::ParticleEffect>("Glow2").isPlaying());
    EXPECT_TRUE(Obj("CanvasGameplay").activeSelf());
    EXPECT_TRUE(Near(Obj("BulletBox1").transform().localPosition(), {0.04f, 4.795f, -8.84f}));
    EXPECT_TRUE(Near(Obj("BulletBox2").transform().localPosition(), {2.5f, 4.795f, -8.84f}));
    Seconds(0.45f);
    EXPECT_EQ(GameManager::Instance->state, GameManager::GameState::Win);
    // Compared exactly, without a tolerance: the shrink must finish on zero and not merely close
    // to it.
    EXPECT_EQ(Obj("Inner").transform().localScale(), eng::Vec3(0, 0, 0));
    EXPECT_FALSE(Obj("CanvasGameplay").activeSelf());
    EXPECT_EQ(eng::Preferences::Get().GetInt("currentLevel", 0), 1);
    // Taken after the win, so the difference found three seconds later is turning that went on in
    // the won state.
    const eng::Quat a = Obj("BulletBox1").transform().rotation();
    Seconds(3.f);
    // The tighter eps makes a turn of about half a degree count. With the default, a box that had
    // moved by less than about 5 degrees would pass for one that stood still.
    EXPECT_FALSE(SameRotation(a, Obj("BulletBox1").transform().rotation(), 1e-5f));
    EXPECT_EQ(eng::Preferences::Get().GetInt("currentLevel", 0), 1);  // won once
}

TEST_F(PillboxSequence, TheShowCameraTargetsAreTakenAtTheCall) {
    auto& marker = Obj("CamEndPos").transform();
    // Position and rotation are copied before the marker is moved, so they hold what the show
    // should have read at the call. Reading the marker again at the end would give the new place.
    const eng::Vec3 pos = marker.position();
    const eng::Quat rot = marker.rotation();
    events().IlacShow();
    marker.SetPosition({9, 9, 9});
    marker.SetEulerAngles({0, 90, 0});
    // At 1.1 s the camera is still at its starting point; at 1.8 s it must have reached the old
    // marker, which leaves the move at most 0.6 s after its wait.
    Seconds(1.1f);
    EXPECT_TRUE(Near(camera().position(), {0, 1.6f, -4}));  // waits 1.2 s
    Seconds(0.7f);
    EXPECT_TRUE(Near(camera().position(), pos));
    EXPECT_TRUE(SameRotation(camera().rotation(), rot));
}

TEST_F(PillboxSequence, MissingShowPiecesAreErrorLinesNotCrashes) {
    // A hint without a mesh renderer, and box 1 without the part that shrinks.
    eng::Destroy(Obj("Arrow"));
    eng::Destroy(Obj("Inner"));
    Frames(1);
    // This event brings box 1 and its hint. The missing renderer may cost the fade and an error
    // line, but not the steps that follow, so the steering is checked as well.
    events().CorrectEventRtoL();
    Seconds(1.1f);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "field 'PillboxGesture' ('Hint1') has no mesh renderer"));
    EXPECT_TRUE(steering(1).enabled());  // box 1 still comes
    events().eventCounter = 2;
    events().IlacShow();
    Seconds(2.2f);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "has no child 1 under its child 0"));
    // With nothing to shrink the show must still run through to the win; otherwise the level could
    // not be finished.
    EXPECT_EQ(GameManager::Instance->state, GameManager::GameState::Win);
}

// The targets are chosen so that each runs into a different limit. 11, for instance, is within the
// twelve pieces but over what the compartments hold, while 13 is over the number of pieces.
TEST_F(PillboxSequence, StartWarnsWhenTheTargetCannotBeReached) {
    struct Case {
        int target;
        const char* warning;
    };
    const Case cases[] = {
        {10, nullptr},
        {0, "targetBulletCount is 0"},
        {13, "but only 12 pieces"},
        {11, "more than the two compartments hold"},
        {3, "fewer than two pieces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        TearDown();
        SetUp();  // Start already ran with 10: no warning
        EXPECT_FALSE(log->Contains(eng::LogLevel::Warning, "BulletEvents"));
        // The case with 10 has no warning to look for: it ends with the check above that the rig's
        // own start was silent.
        if (!c.warning) continue;
        auto& seq = Obj("Sequencer");
        // Start has already run on the rig's component, so a changed target would come too late
        // there. A new component is added instead.
        eng::Destroy(seq.GetComponent<BulletEvents>());
        Frames(1);
        auto& again = static_cast<BulletEvents&>(*seq.AddComponent("BulletEvents"));
        // The target has to be set before the next frame, since that frame runs Start, which reads
        // it.
        again.targetBulletCount = c.target;
        Frames(1);
        EXPECT_TRUE(log->Contains(eng::LogLevel::Warning, c.warning));
    }
}

TEST_F(PillboxSequence, RoutinesForTheSceneRunTheirSteps) {
    // Both routines are started in the same frame and run side by side, so the times below count
    // from here: PillDrugger is off by 1.05 s and box 1 has come by 2.55 s.
    events().StartCorrectDrugsOut();
    events().StartUnnecessaryDrugsOut();
    Seconds(1.05f);
    EXPECT_FALSE(Obj("PillDrugger").activeSelf());
    Seconds(1.5f);
    EXPECT_EQ(events().eventCounter, 1);  // box 1 came
    EXPECT_TRUE(steering(1).enabled());
    EXPECT_NE(scene().Find("Cubuk"), nullptr);  // the stick stays
}

}  // namespace
