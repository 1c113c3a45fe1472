// The maker's toolkit: timed rotations, list helpers, hover and the camera mover.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/services/random.h"
#include "tests/support/runtime_fixture.h"
#include "toolkit/camera_mover.h"
#include "toolkit/hover.h"
#include "toolkit/register.h"
#include "toolkit/rotation.h"
#include "toolkit/utility.h"

using namespace eng;
using namespace TarquellUtility;
using TarquellUtility::UtilityMovement::Hover::UtilityHover;

namespace {

// A component to start routines on.
class Host : public Component {};

class ToolkitTest : public RuntimeTest {
protected:
    // The base call comes first because it creates rt. The fixed seed makes random draws repeat
    // from run to run.
    void SetUp() override {
        RuntimeTest::SetUp();
        Random::Seed(7);
        obj = &rt->scene().CreateObject("Thing");
        host = &obj->AddComponent<Host>();
    }
    // Turns the +Z axis by the rotation and reads its angle in the XZ plane: a quarter turn about
    // Y gives atan2(1, 0) = 90. Results lie between -180 and 180.
    float YawOf(const GameObject& go) const {
        Vec3 f = go.transform().rotation() * Vec3{0, 0, 1};
        return glm::degrees(std::atan2(f.x, f.z));
    }
    GameObject* obj = nullptr;
    Host* host = nullptr;
};

}  // namespace

TEST_F(ToolkitTest, RotateTheObjectTurnsExactlyItsTotalWhateverTheFrameTimes) {
    struct Case {
        float dt;
        int frames_to_end;  // frames until the routine has ended
    } cases[] = {{1 / 60.f, 30}, {1 / 24.f, 12}, {0.7f, 1}};
    // The counts fit half a second, which is 1 / 2 for the speed argument: 30 frames of 1/60 s, 12
    // of 1/24 s, and one 0.7 s frame that already overshoots it.
    for (const Case& c : cases) {
        // Back to identity, or the second case would begin at the 90 degrees left by the first.
        obj->transform().SetRotation(Quat(1, 0, 0, 0));
        RoutineHandle h = host->StartRoutine(UtilityRotation::RotateTheObject(Ref<GameObject>(obj), {0, 90, 0}, 2));
        int frames = 0;
        while (rt->scene().scheduler().IsRunning(h) && frames < 100) {
            rt->Frame(c.dt);
            ++frames;
        }
        // With a 0.7 s frame a full step would pass 90, so this holds only if the last step is cut
        // to what is left of the turn.
        EXPECT_NEAR(YawOf(*obj), 90.f, 1e-3) << "dt " << c.dt;
        // Started between frames, its first step uses the last frame time; it
        // ends at the resumption after the last step.
        EXPECT_NEAR(frames, c.frames_to_end, 2) << "dt " << c.dt;
    }
}

TEST_F(ToolkitTest, RotatorByTimeStopsByItselfAndTimeSpeedHalvesTheSteps) {
    struct Case {
        float timeSpeed;
        float degrees;  // one degree per step
    } cases[] = {{1, 121}, {2, 61}};  // 120 (or 60) frames of clock, plus the first frame's extra step
    for (const Case& c : cases) {
        GameObject& go = rt->scene().CreateObject("Spinner");
        auto& r = go.AddComponent<Rotator>();
        r.infiteRotation = false;
        r.direction = {0, 1, 0};
        r.rotationSpeed = 1;
        r.timeSpeed = c.timeSpeed;
        r.rotationTime = 2;
        Frames(200, 1 / 60.f);
        float total = 0;
        Vec3 f = go.transform().rotation() * Vec3{0, 0, 1};
        total = glm::degrees(std::atan2(f.x, f.z));
        // Unwraps the yaw: 200 steps without a stop would read as -160 and become 200 here.
        if (total < 0) total += 360;
        EXPECT_NEAR(total, c.degrees, 1.01f) << "timeSpeed " << c.timeSpeed;
        EXPECT_FALSE(rt->scene().scheduler().IsRunning(r.rotationCoroutine()));
    }
}

TEST_F(ToolkitTest, EndlessRotationTurnsSixtyDegreesASecondAtSixtyFpsAndStopsOnce) {
    auto& r = obj->AddComponent<Rotator>();
    r.infiteRotation = true;
    r.direction = {0, 1, 0};
    r.rotationSpeed = 1;
    Frames(30, 1 / 60.f);  // 31 steps: the first frame holds two
    EXPECT_NEAR(YawOf(*obj), 31.f, 1e-3);
    r.StopRotation();
    Frames(10, 1 / 60.f);
    EXPECT_NEAR(YawOf(*obj), 31.f, 1e-3);
    r.StopRotation();  // nothing to stop: an error line, no crash
}

TEST_F(ToolkitTest, ByTimeWithNoTimeMakesNoStep) {
    // The last argument is the time, zero here. It has to be tested before the first step, since
    // even one step would turn the object visibly away from 0.
    host->StartRoutine(UtilityRotation::RotateTheObjectByTime(Ref<GameObject>(obj), {0, 1, 0}, 5, 1, 0));
    Frames(3, 1 / 60.f);
    EXPECT_NEAR(YawOf(*obj), 0.f, 1e-4);
}

TEST(UtilityManagerTest, ListAnswers) {
    EXPECT_EQ(UtilityManager::GetMinimumIndexInList({5, 2, 2, 7}), 1);
    EXPECT_EQ(UtilityManager::GetMaximumIndexInList({7, 3, 7}), 0);
    EXPECT_EQ(UtilityManager::GetMinimumIndexInList({}), -1);
    EXPECT_EQ(UtilityManager::GetMaximumIndexInList({}), -1);
    EXPECT_EQ(UtilityManager::GetMinimumIndexInList({4}), 0);
    EXPECT_EQ(UtilityManager::GetMaximumIndexInList({4}), 0);
    // The value at index + 1 while inside the list, else the position of the smallest.
    EXPECT_EQ(UtilityManager::GetClosestMinimumIndexInList({4, 9, 1}, 0), 9);
    // Index 2 has no successor, so the answer switches from a value to a position: the smallest,
    // 1, sits at 2.
    EXPECT_EQ(UtilityManager::GetClosestMinimumIndexInList({4, 9, 1}, 2), 2);
    EXPECT_EQ(UtilityManager::GetClosestMinimumIndexInList({4, 9, 1}, -5), 2);  // no read before the start
    EXPECT_EQ(UtilityManager::GetClosestMinimumIndexInList({}, 0), -1);
    EXPECT_EQ(UtilityManager::GetValueIndexInList({3, 8, 8}, 8), 1);
    EXPECT_EQ(UtilityManager::GetValueIndexInList({3, 8, 8}, 5), -1);
    EXPECT_EQ(UtilityManager::GetAllIndexesInList(std::vector<int>{9, 9, 9}), (std::vector<int>{0, 1, 2}));
    // Only index 0 is really taken; 7 and -1 lie outside the list and are ignored.
    EXPECT_EQ(UtilityManager::GetUnpickedIndexList(std::vector<char>{'a', 'b', 'c'}, {0, 7, -1}),
              (std::vector<int>{1, 2}));
    EXPECT_TRUE(UtilityManager::IsValueBetweenThem(1, 1, 2));
    EXPECT_TRUE(UtilityManager::IsValueBetweenThem(2, 1, 2));
    EXPECT_FALSE(UtilityManager::IsValueBetweenThem(2.5f, 1, 2));
    // Ordered comparisons with NaN are false, so a check written as "not outside" would wrongly
    // accept it.
    EXPECT_FALSE(UtilityManager::IsValueBetweenThem(std::nanf(""), 1, 2));
    // The leg of a right isosceles triangle whose hypotenuse is the given segment: 2 / sqrt(2) =
    // 1.4142.
    EXPECT_NEAR(UtilityManager::GetIsoscelesDistance({0, 0, 0}, {2, 0, 0}), 1.4142135f, 1e-6);
}

TEST(UtilityManagerTest, RandomPicksStayInsideTheirChoices) {
    Random::Seed(3);
    const std::vector<int> three{10, 20, 30};
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(UtilityManager::PickUnpickedIndexInList(three, {0, 2}), 1);
        int idx = UtilityList::GetRandomIndexFromList(three);
        EXPECT_TRUE(idx >= 0 && idx < 3);
        int v = UtilityList::GetRandomValueFromIndex(three);
        EXPECT_TRUE(v == 10 || v == 20 || v == 30);
    }
    // With nothing left to choose, the pick has to give up with -1; drawing again until a free
    // index turns up would never end.
    EXPECT_EQ(UtilityManager::PickUnpickedIndexInList(three, {0, 1, 2}), -1);
    EXPECT_EQ(UtilityManager::PickUnpickedIndexInList(std::vector<int>{}, {}), -1);
    EXPECT_EQ(UtilityList::GetRandomIndexFromList(std::vector<int>{}), -1);
    EXPECT_EQ(UtilityList::GetRandomValueFromIndex(std::vector<int>{}), 0);
    EXPECT_EQ(UtilityManager::GetRandomValueFromArray(std::vector<GameObject*>{}), nullptr);
    int heads = 0;
    for (int i = 0; i < 400; ++i) heads += UtilityManager::GetRandomPossibilities() ? 1 : 0;
    // A fair coin gives 200 heads with a standard deviation of 10, so the bounds sit five
    // deviations out, and the seed fixes the sequence anyway.
    EXPECT_GT(heads, 150);
    EXPECT_LT(heads, 250);
}

TEST_F(ToolkitTest, WaitForSecondsEndsWhenTheFrameTimesReachIt) {
    // Zero seconds is already reached at the first check, so the routine finishes inside
    // StartRoutine without a frame.
    RoutineHandle zero = host->StartRoutine(UtilityManager::WaitForSeconds(0));
    EXPECT_FALSE(rt->scene().scheduler().IsRunning(zero));
    // Sets the last frame time to 0.1, which the next routine counts as soon as it starts.
    Frames(1, 0.1f);
    RoutineHandle h = host->StartRoutine(UtilityManager::WaitForSeconds(0.25f));  // 0.1 counted at once
    Frames(1, 0.1f);  // 0.2
    EXPECT_TRUE(rt->scene().scheduler().IsRunning(h));
    Frames(1, 0.1f);  // 0.3 >= 0.25: ends at the next check
    Frames(1, 0.1f);
    EXPECT_FALSE(rt->scene().scheduler().IsRunning(h));
}

TEST_F(ToolkitTest, HoverCyclesBackToItsRestHeightAndTurnsAtTheDistance) {
    // Rest height 2 with distance 0.5 bounds the motion to 1.5 and 2.5, while x must stay 1.
    obj->transform().SetPosition({1, 2, 3});
    host->StartRoutine(UtilityHover::Hover(Ref<GameObject>(obj), 0.5f, 2.f, 1.f));
    float highest = -1e9f, lowest = 1e9f;
    bool went_up = false, back_at_rest_after_cycle = false;
    for (int i = 0; i < 3000; ++i) {
        rt->Frame(1 / 60.f);
        float y = obj->transform().position().y;
        highest = std::max(highest, y);
        lowest = std::min(lowest, y);
        if (y > 2.45f) went_up = true;
        // A return to rest counts only after both turning points were nearly reached, so the start
        // and the first pass on the way down do not qualify.
        if (went_up && lowest < 1.55f && std::fabs(y - 2.f) < 1e-4f) back_at_rest_after_cycle = true;
    }
    EXPECT_NEAR(highest, 2.5f, 1e-4);
    EXPECT_NEAR(lowest, 1.5f, 1e-4);
    EXPECT_TRUE(back_at_rest_after_cycle);
    EXPECT_FLOAT_EQ(obj->transform().position().x, 1.f);
}

TEST_F(ToolkitTest, HoverWithNoDistanceEndsAtOnceInsteadOfSpinning) {
    // A zero distance leaves nothing to move towards. A loop that never yields would keep
    // StartRoutine from returning, so the routine has to end within that call.
    RoutineHandle h = host->StartRoutine(UtilityHover::Hover(Ref<GameObject>(obj), 0, 1, 0));
    EXPECT_FALSE(rt->scene().scheduler().IsRunning(h));
}

TEST(BezierTest, Curves) {
    const Vec3 a{0, 0, 0}, b{2, 4, 0}, c{4, 0, 8};
    Vec3 mid = Bezier::EvaluateQuadratic(a, b, c, 0.5f);
    // At t = 0.5 the weights are (1 - t)^2 = 0.25, 2t(1 - t) = 0.5 and t^2 = 0.25, which puts mid
    // at (2, 2, 2).
    Vec3 want = a * 0.25f + b * 0.5f + c * 0.25f;
    EXPECT_NEAR(glm::length(mid - want), 0, 1e-5);
    EXPECT_EQ(Bezier::EvaluateQuadratic(a, b, c, 2), c);
    EXPECT_EQ(Bezier::EvaluateQuadratic(a, b, c, -1), a);
    EXPECT_EQ(Bezier::EvaluateCubic(a, b, c, {9, 9, 9}, 1), (Vec3{9, 9, 9}));
    EXPECT_EQ(Bezier::EvaluateCubic(a, b, c, {9, 9, 9}, 0), a);
}

TEST_F(ToolkitTest, CameraMovesLandExactlyOnTheTargetAfterAboutASecond) {
    obj->AddComponent<Camera>();
    auto& cm = obj->AddComponent<CameraManager>();
    const Quat target = Euler(20, 45, 0);
    struct Case {
        float dt;
        int steps;
    } cases[] = {{1 / 60.f, 61}, {1.5f, 2}};
    for (const Case& c : cases) {
        obj->transform().SetPositionAndRotation({0, 0, 0}, Quat(1, 0, 0, 0));
        // The 99 does not set the length: the move still takes about a second. Position and
        // rotation run as two routines on the same object, each writing its own part.
        RoutineHandle p = host->StartRoutine(cm.ChangePositionInTime({3, 4, 5}, 99));
        RoutineHandle r = host->StartRoutine(cm.ChangeRotationInTime(target, 99));
        int frames = 0;
        while ((rt->scene().scheduler().IsRunning(p) || rt->scene().scheduler().IsRunning(r)) && frames < 200) {
            rt->Frame(c.dt);
            ++frames;
        }
        EXPECT_NEAR(frames, c.steps, 2) << "dt " << c.dt;  // + the resumption that ends it
        // A 1.5 s frame passes the one-second end, so the move must clamp to the target instead of
        // running beyond it.
        EXPECT_NEAR(glm::length(obj->transform().position() - Vec3{3, 4, 5}), 0, 1e-5);
        EXPECT_NEAR(std::fabs(glm::dot(obj->transform().rotation(), target)), 1, 1e-5);
    }
    // The curved move, and its control point at the origin when it does not move.
    obj->transform().SetPositionAndRotation({0, 0, 0}, Quat(1, 0, 0, 0));
    host->StartRoutine(cm.ChangePositionRotationInTime({4, 0, 0}, target, 1, {0, 1, 0}));
    // Half a second, about the middle of the move; a straight path would keep y at 0.
    Frames(30, 1 / 60.f);
    EXPECT_GT(obj->transform().position().y, 0.3f);  // bent towards (0, 4/sqrt2 * ..., 0)
    Frames(40, 1 / 60.f);
    EXPECT_NEAR(glm::length(obj->transform().position() - Vec3{4, 0, 0}), 0, 1e-5);
    cm.SetCameraPositionAndRotation({1, 1, 1}, target);
    EXPECT_EQ(obj->transform().position(), (Vec3{1, 1, 1}));
}
