// The tween engine driven frame by frame with a fixed dt: eases, delays,
// loops, callbacks, shortest-way rotations, several tweens on one property,
// duration 0, targets that die, shakes and fades.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/runtime_fixture.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween.h"

using namespace eng;

namespace {

class TweenTest : public RuntimeTest {
protected:
    GameObject& Make(const char* name = "Box") { return rt->scene().CreateObject(name); }
};

// Same rotation (either sign of the quaternion).
::testing::AssertionResult SameRotation(const Quat& a, const Quat& b, float tol = 1e-4f) {
    // The dot product of unit quaternions is the cosine of half the angle between them, and its
    // absolute value makes q and -q equal. The default tol of 1e-4 lets through about 1.6 degrees,
    // 1e-6 about 0.16.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    if (d > 1.f - tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ: |dot| = " << d;
}

}  // namespace

TEST(TweenEase, KnownValues) {
    struct Case {
        Ease e;
        float t, want;
    };
    // OutBounce is sampled once in each of its four arcs, which meet at 1/2.75, 2/2.75 and
    // 2.5/2.75: 0.2 falls in the first and gives 7.5625 * 0.04 = 0.3025. The other bounces follow
    // from it: InBounce(0.5) = 1 - 0.765625 = 0.234375, and InOutBounce(0.25) is half of that.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},      {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.1f, 0.19f},    {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},   {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InSine, 0.5f, 0.2928932f}, {Ease::OutSine, 0.5f, 0.7071068f}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBounce, 0.2f, 0.3025f}, {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::OutBounce, 0.8f, 0.94f},
        {Ease::OutBounce, 0.95f, 0.9845313f}, {Ease::InBounce, 0.5f, 0.234375f}, {Ease::InOutBounce, 0.25f, 0.1171875f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ease::Evaluate(c.e, c.t), c.want, 1e-5f) << "ease " << static_cast<int>(c.e) << " at " << c.t;
    // Walks the enum by number, so InOutBounce has to stay the last value for each ease to be
    // covered. An ease must begin at 0, end at 1 and treat a time below 0 as 0.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(ease::Evaluate(static_cast<Ease>(e), 0.f), 0.f, 1e-6f) << e;
        EXPECT_NEAR(ease::Evaluate(static_cast<Ease>(e), 1.f), 1.f, 1e-6f) << e;
        EXPECT_EQ(ease::Evaluate(static_cast<Ease>(e), -3.f), ease::Evaluate(static_cast<Ease>(e), 0.f)) << e;
    }
}

TEST_F(TweenTest, EachEaseAtFixedDtAndTheDefaultIsOutQuad) {
    for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::OutBounce}) {
        GameObject& go = Make();
        TweenHandle h = tween::MoveX(go.transform(), 10.f, 1.f);
        if (e != Ease::OutQuad) h.SetEase(e);  // OutQuad: left to the default
        for (int i = 1; i <= 9; ++i) {
            rt->Frame(0.1f);
            // Frame i stands at i * 0.1 of the second: OutQuad after one frame is 10 * 0.19 = 1.9.
            // The loop stops at 9, because the tenth frame must hit 10 exactly and is checked
            // without tolerance.
            EXPECT_NEAR(go.transform().position().x, 10.f * ease::Evaluate(e, i * 0.1f), 1e-4f)
                << "ease " << static_cast<int>(e) << " frame " << i;
        }
        rt->Frame(0.1f);
        EXPECT_EQ(go.transform().position().x, 10.f);
        EXPECT_FALSE(h.IsActive());
    }
}

TEST_F(TweenTest, EndValueAtCreationStartValueAfterDelay) {
    GameObject& box = Make("Box");
    GameObject& marker = Make("Marker");
    marker.transform().SetPosition({4, 0, 0});
    int starts = 0;
    // Times of 0.25 and 0.5 are exact in binary, so the second frame uses up the delay with
    // nothing left over. The tween runs from 2, where the box stands by then, to 4, where the
    // marker stood at creation.
    TweenHandle h = tween::MoveTo(box.transform(), marker.transform().position(), 1.f)
                        .SetDelay(0.5f)
                        .SetEase(Ease::Linear)
                        .OnStart([&] { ++starts; });
    marker.transform().SetPosition({100, 0, 0});  // too late: the end value is taken
    EXPECT_EQ(starts, 0) << "the start callback never runs inside the creating call";

    rt->Frame(0.25f);  // waiting out the delay: nothing written
    EXPECT_EQ(box.transform().position(), Vec3(0, 0, 0));
    EXPECT_EQ(starts, 0);
    box.transform().SetPosition({2, 0, 0});  // moved before it starts: this is its start value
    rt->Frame(0.25f);  // the delay ends exactly here: it starts at its start value
    EXPECT_EQ(starts, 1);
    EXPECT_FLOAT_EQ(box.transform().position().x, 2.f);
    rt->Frame(0.25f);
    EXPECT_FLOAT_EQ(box.transform().position().x, 2.5f);
    Frames(3, 0.25f);
    EXPECT_EQ(box.transform().position(), Vec3(4, 0, 0));
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, DelayOverflowCarriesIntoTheTween) {
    GameObject& box = Make();
    // The second frame brings the time to 0.2 s. Dropping the part past the delay would leave x at
    // 0 there; carrying it over gives 10 * 0.05 = 0.5.
    tween::MoveX(box.transform(), 10.f, 1.f).SetDelay(0.15f).SetEase(Ease::Linear);
    rt->Frame(0.1f);
    EXPECT_EQ(box.transform().position().x, 0.f);
    rt->Frame(0.1f);  // 0.05 s past the delay
    EXPECT_NEAR(box.transform().position().x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, LoopsYoyoRestartAndIncremental) {
    struct Case {
        LoopType type;
        int loops;
        std::vector<float> want;  // x after each 0.25 s frame, 0 -> 1 linear over 1 s
    };
    // A frame that lands on a loop boundary already belongs to the next loop, so Restart reads 0
    // at frame 4, while the end of its last loop stays at 1. Yoyo reads 1 there, then runs back.
    // Incremental begins each loop where the one before ended: 1, then 2, up to 3. The repeated
    // last value in each row shows that nothing moves after the end.
    const Case cases[] = {
        {LoopType::Yoyo, 2, {0.25f, 0.5f, 0.75f, 1.f, 0.75f, 0.5f, 0.25f, 0.f, 0.f}},
        {LoopType::Restart, 2, {0.25f, 0.5f, 0.75f, 0.f, 0.25f, 0.5f, 0.75f, 1.f, 1.f}},
        {LoopType::Incremental, 3, {0.25f, 0.5f, 0.75f, 1.f, 1.25f, 1.5f, 1.75f, 2.f, 2.25f, 2.5f, 2.75f, 3.f, 3.f}},
    };
    for (const Case& c : cases) {
        GameObject& go = Make();
        int completions = 0;
        tween::MoveX(go.transform(), 1.f, 1.f)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { ++completions; });
        for (size_t i = 0; i < c.want.size(); ++i) {
            rt->Frame(0.25f);
            EXPECT_NEAR(go.transform().position().x, c.want[i], 1e-5f)
                << "loop type " << static_cast<int>(c.type) << " frame " << i + 1;
        }
        EXPECT_EQ(completions, 1) << static_cast<int>(c.type);
    }
}

TEST_F(TweenTest, CallbackOrderAcrossAChain) {
    GameObject& go = Make();
    std::vector<std::string> log;
    // With 0.1 s frames, A covers its 0.2 s in frames 1 and 2. B is created during frame 2, so it
    // starts in 3 and ends in 4; updating it in the same pass would shift it a frame earlier. The
    // callbacks capture by reference, so log and go must outlive both tweens.
    tween::MoveX(go.transform(), 1.f, 0.2f)
        .OnStart([&] { log.push_back("A.start@" + std::to_string(Time::frameCount())); })
        .OnComplete([&] {
            log.push_back("A.complete@" + std::to_string(Time::frameCount()));
            // A tween made in a completion callback first updates next frame.
            tween::MoveX(go.transform(), 2.f, 0.2f)
                .OnStart([&] { log.push_back("B.start@" + std::to_string(Time::frameCount())); })
                .OnComplete([&] { log.push_back("B.complete@" + std::to_string(Time::frameCount())); });
        });
    Frames(6);
    EXPECT_EQ(log, (std::vector<std::string>{"A.start@1", "A.complete@2", "B.start@3", "B.complete@4"}));
    EXPECT_EQ(go.transform().position().x, 2.f);
}

TEST_F(TweenTest, ShortestWayRotation) {
    GameObject& go = Make();
    // From 350 to 10 the short way is +20 through 0: a quarter gives 355, half gives 0.
    // Interpolating the raw angles would go down through 180.
    go.transform().SetLocalEulerAngles({0, 350, 0});
    tween::LocalRotateTo(go.transform(), {0, 10, 0}, 1.f).SetEase(Ease::Linear);
    rt->Frame(0.25f);
    EXPECT_TRUE(SameRotation(go.transform().localRotation(), Euler(0, 355, 0)));
    rt->Frame(0.25f);
    EXPECT_TRUE(SameRotation(go.transform().localRotation(), Euler(0, 0, 0))) << "goes through 0, not through 180";
    Frames(2, 0.25f);
    EXPECT_TRUE(SameRotation(go.transform().localRotation(), Euler(0, 10, 0), 1e-6f));

    // All three axes at once, world rotation, under a turned parent.
    GameObject& parent = Make("Parent");
    // The parent's 45 degrees make local and world rotation differ, so a tween that wrote the
    // world angles as local ones would end in the wrong place.
    parent.transform().SetEulerAngles({0, 45, 0});
    GameObject& child = Make("Child");
    child.transform().SetParent(&parent.transform());
    child.transform().SetEulerAngles({10, 20, 30});
    tween::RotateTo(child.transform(), {-30.105f, -86.34f, -29.1f}, 0.3f);
    Frames(4);
    EXPECT_TRUE(SameRotation(child.transform().rotation(), Euler(-30.105f, -86.34f, -29.1f)));
}

TEST_F(TweenTest, IncrementalTurnAddsTheSameSmallChangeEachLoop) {
    GameObject& box = Make();
    box.transform().SetEulerAngles({22.16f, -26.8f, 0});
    Vec3 start = box.transform().eulerAngles();  // as read back: (22.16, 333.2, 0)
    // The change per loop is wrapped into a half turn either way: y asks for -360 - 333.2 =
    // -693.2, which is the same turn as +26.8. Without wrapping, the box would make almost two
    // full turns in each loop.
    Vec3 change{WrapAngle180(22.61f - start.x), WrapAngle180(-360.f - start.y), WrapAngle180(0.f - start.z)};
    EXPECT_NEAR(change.x, 0.45f, 1e-3f);
    EXPECT_NEAR(change.y, 26.8f, 1e-3f);
    tween::RotateTo(box.transform(), {22.61f, -360.f, 0}, 5.f).SetLoops(-1, LoopType::Incremental).SetEase(Ease::Linear);
    Quat previous = box.transform().rotation();
    for (int loop = 1; loop <= 3; ++loop) {
        Frames(50);  // one 5 s loop
        Quat now = box.transform().rotation();
        EXPECT_TRUE(SameRotation(now, Euler(start + change * static_cast<float>(loop)), 2e-4f)) << "loop " << loop;
        // Twice the arc cosine of the dot product is the angle between the two rotations. Rounding
        // can push the dot just over 1, where acos gives NaN, hence the clamp.
        float turned = glm::degrees(2.f * std::acos(Clamp(std::fabs(glm::dot(previous, now)), 0.f, 1.f)));
        EXPECT_NEAR(turned, 26.8f, 0.5f) << "a small turn per loop, not a full spin";
        previous = now;
    }
}

TEST_F(TweenTest, SeveralTweensOnOnePropertyNewestWritesLast) {
    GameObject& lid = Make();
    int done_a = 0, done_b = 0;
    tween::LocalRotateTo(lid.transform(), {-70, 0, 0}, 0.5f).OnComplete([&] { ++done_a; });
    rt->Frame(0.1f);
    tween::LocalRotateTo(lid.transform(), {0, 0, 0}, 0.5f).OnComplete([&] { ++done_b; });
    // Both run; the newer one's value is what stays after each update.
    for (int i = 0; i < 4; ++i) {
        rt->Frame(0.1f);
        // The older tween has a head start of one frame: its 0.5 s are up in the fourth pass,
        // where the count falls to one. The newer needs a fifth frame.
        EXPECT_EQ(TweenEngine::Get().activeCount(), i < 3 ? 2 : 1);
        // The older tween writes first, so its exact end value never stays.
        EXPECT_FALSE(SameRotation(lid.transform().localRotation(), Euler(-70, 0, 0)));
    }
    EXPECT_EQ(done_a, 1);
    EXPECT_EQ(done_b, 0);
    rt->Frame(0.1f);
    EXPECT_EQ(done_b, 1);
    EXPECT_TRUE(SameRotation(lid.transform().localRotation(), Quat(1, 0, 0, 0), 1e-6f));

    // Two one-axis tweens each write only their axis.
    GameObject& sponge = Make();
    // If either tween wrote the whole position from its own start values, it would undo the
    // other's axis, and x or y would not reach 0. z has no tween and keeps 7.
    sponge.transform().SetPosition({3, 5, 7});
    tween::MoveY(sponge.transform(), 0.f, 0.5f);
    tween::MoveX(sponge.transform(), 0.f, 0.5f);
    Frames(5);
    EXPECT_EQ(sponge.transform().position(), Vec3(0, 0, 7));
}

TEST_F(TweenTest, DurationZeroLandsExactlyAtTheNextUpdate) {
    GameObject& tool = Make();
    tool.transform().SetPosition({0.1f, 0.2f, 0.3f});
    int completions = 0;
    // A duration of 0 still waits for the next update, and progress cannot be found by dividing by
    // it. The exact comparison below needs the end value to be written as given: 0.1 + (1.234567 -
    // 0.1) may round to something else in float.
    TweenHandle h = tween::MoveTo(tool.transform(), {1.234567f, -7.654321f, 0.3f}, 0.f).OnComplete([&] { ++completions; });
    EXPECT_EQ(tool.transform().position(), Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_TRUE(h.IsActive());
    rt->Frame(1.f / 60);
    EXPECT_EQ(tool.transform().position(), Vec3(1.234567f, -7.654321f, 0.3f));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, DestroyedTargetDiesQuietly) {
    log::Capture capture;
    GameObject& a = Make("A");
    GameObject& b = Make("B");
    int calls = 0;
    TweenHandle ha = tween::MoveX(a.transform(), 5.f, 1.f).OnComplete([&] { ++calls; });
    TweenHandle hb = tween::ScaleTo(b.transform(), 2.f, 1.f).SetDelay(0.5f).OnStart([&] { ++calls; });
    rt->Frame(0.1f);
    rt->scene().Destroy(&a);  // marked now, freed at the end of the frame
    // b goes at 0.2 s, before its tween's 0.5 s delay has passed, so the start callback must never
    // run.
    rt->scene().Destroy(&b, 0.2f);
    EXPECT_TRUE(ha.IsActive());
    Frames(20);
    EXPECT_FALSE(ha.IsActive());
    EXPECT_FALSE(hb.IsActive());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(TweenEngine::Get().activeCount(), 0);
}

TEST_F(TweenTest, TweensKeepRunningOnInactiveTargetsAndReloadKillsAll) {
    GameObject& hint = Make();
    hint.SetActive(false);
    tween::MoveX(hint.transform(), 1.f, 0.2f);
    Frames(2);
    EXPECT_EQ(hint.transform().position().x, 1.f);

    int calls = 0;
    tween::MoveX(Make().transform(), 1.f, 1.f).OnComplete([&] { ++calls; });
    rt->NewEmptyScene();  // a reload: everything ends unrun
    EXPECT_EQ(TweenEngine::Get().activeCount(), 0);
    Frames(20);
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, ShakeEndsExactlyAtTheOriginalScale) {
    GameObject& text = Make();
    // Uneven start values, so a shake that came to rest at (1, 1, 1) or added up rounding errors
    // would be caught by the exact check.
    text.transform().SetLocalScale({0.37f, 0.41f, 1.3f});
    TweenHandle h = tween::ShakeScale(text.transform(), 1.f, 1.f, 10, 90.f, true).SetEase(Ease::OutBounce);
    bool moved = false;
    for (int i = 0; i < 9; ++i) {
        rt->Frame(0.1f);
        moved = moved || text.transform().localScale() != Vec3(0.37f, 0.41f, 1.3f);
    }
    EXPECT_TRUE(moved);
    rt->Frame(0.1f);
    EXPECT_EQ(text.transform().localScale(), Vec3(0.37f, 0.41f, 1.3f));
    EXPECT_FALSE(h.IsActive());

    // Completing a running shake snaps to the rest scale at once.
    TweenHandle again = tween::ShakeScale(text.transform(), 1.f);
    Frames(3);
    again.Complete();
    EXPECT_EQ(text.transform().localScale(), Vec3(0.37f, 0.41f, 1.3f));
}

TEST_F(TweenTest, AlphaFadeEndlessYoyoOnTheInstanceOfTheFirstRenderer) {
    auto shared = std::make_shared<Material>("unlit");
    shared->blend = BlendMode::Transparent;
    shared->SetColor(Color(0.2f, 0.4f, 0.6f, 1.f));
    GameObject& hint = Make("Hint");
    GameObject& hidden = Make("Hidden");
    // Hint has no renderer of its own, so the fade has to search below it. Hidden comes first but
    // is inactive, which leaves Shown; Other uses the same material outside this branch and must
    // not change.
    hidden.transform().SetParent(&hint.transform());
    hidden.SetActive(false);
    hidden.AddComponent<MeshRenderer>().SetSharedMaterial(shared);  // inactive: skipped
    GameObject& shown = Make("Shown");
    shown.transform().SetParent(&hint.transform());
    auto& renderer = shown.AddComponent<MeshRenderer>();
    renderer.SetSharedMaterial(shared);
    GameObject& other = Make("Other");
    auto& other_renderer = other.AddComponent<MeshRenderer>();
    other_renderer.SetSharedMaterial(shared);

    TweenHandle h = tween::FadeAlpha(hint, 0.3f, 0.5f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::Linear);
    ASSERT_TRUE(h.IsActive());
    // From 1 to 0.3 in 0.5 s, so each 0.25 s frame moves alpha by 0.35: 0.65, 0.3, then back up to
    // 1 and down again.
    const float want[] = {0.65f, 0.3f, 0.65f, 1.f, 0.65f, 0.3f};
    for (float a : want) {
        rt->Frame(0.25f);
        EXPECT_NEAR(renderer.drawMaterial()->color().a, a, 1e-5f);
    }
    Frames(40);  // endless: never completes
    EXPECT_TRUE(h.IsActive());
    Color c = renderer.drawMaterial()->color();
    EXPECT_FLOAT_EQ(c.r, 0.2f);  // only alpha moves
    EXPECT_EQ(shared->color(), Color(0.2f, 0.4f, 0.6f, 1.f)) << "the shared asset is untouched";
    EXPECT_FALSE(other_renderer.hasInstance());
    EXPECT_EQ(other_renderer.drawMaterial()->color().a, 1.f);

    // The instance stays with its renderer; reading the material again gives the same one.
    renderer.material().SetColor("_EmissionColor", Color::Red());
    EXPECT_EQ(renderer.material().GetColor("_EmissionColor"), Color::Red());
    EXPECT_EQ(shared->GetColor("_EmissionColor"), Color(0, 0, 0, 0));
}

TEST_F(TweenTest, FadeWithoutRendererIsAnErrorNotACrash) {
    log::Capture capture;
    GameObject& empty = Make("Empty");
    TweenHandle h = tween::FadeAlpha(empty, 0.3f, 0.5f);
    EXPECT_FALSE(h.IsActive());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "'Empty' has no MeshRenderer"));
    h.SetLoops(-1).SetDelay(1).Kill();  // a dead handle does nothing
    Frames(2);
}

TEST_F(TweenTest, LookAtTurnsTowardsThePoint) {
    GameObject& npc = Make();
    npc.transform().SetPosition({1, 0, 1});
    // From (1, 0, 1) the point lies along (0, 0, 9), so forward must become +Z. The second point
    // lies along (-6, 0, 0), a quarter turn to -X that has to leave up at +Y.
    tween::LookAt(npc.transform(), {1, 0, 10}, 0.2f);
    Frames(2);
    EXPECT_NEAR(npc.transform().forward().z, 1.f, 1e-5f);
    tween::LookAt(npc.transform(), {-5, 0, 1}, 0.2f);
    Frames(2);
    EXPECT_NEAR(npc.transform().forward().x, -1.f, 1e-5f);
    EXPECT_NEAR(npc.transform().up().y, 1.f, 1e-5f);
}

TEST_F(TweenTest, CallbacksThatThrowOrKillAreSafe) {
    log::Capture capture;
    GameObject& go = Make("Thrower");
    TweenHandle self;
    // The engine has to catch this and log it, or the exception would leave through Frame and end
    // the test before the killer is checked.
    self = tween::MoveX(go.transform(), 1.f, 0.1f).OnComplete([&] { throw std::runtime_error("boom"); });
    TweenHandle killer = tween::MoveY(go.transform(), 1.f, 0.5f);
    killer.OnStart([&] { killer.Kill(); });
    Frames(3);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "tween completion callback failed: boom"));
    EXPECT_EQ(go.transform().position().y, 0.f) << "killed in its own start callback before writing";
    EXPECT_FALSE(killer.IsActive());
}

TEST_F(TweenTest, KeptTweensRestartAndRewind) {
    GameObject& go = Make();
    int done = 0;
    // SetAutoKill(false) keeps the finished tween in the engine, so the handle stays valid and can
    // play again until Kill.
    TweenHandle h = tween::MoveX(go.transform(), 4.f, 0.2f).SetAutoKill(false).SetEase(Ease::Linear).OnComplete([&] {
        ++done;
    });
    Frames(3);
    EXPECT_TRUE(h.IsComplete());
    EXPECT_EQ(go.transform().position().x, 4.f);
    go.transform().SetPosition({9, 0, 0});
    h.Restart();  // back to the start values taken at its first start
    // 0 and not 9: the start value dates from the first play, not from where the object was put
    // since. It is written inside the call, before any frame.
    EXPECT_EQ(go.transform().position().x, 0.f);
    rt->Frame(0.1f);
    EXPECT_FLOAT_EQ(go.transform().position().x, 2.f);
    rt->Frame(0.1f);
    EXPECT_EQ(done, 2);
    h.Rewind();
    Frames(3);
    EXPECT_EQ(go.transform().position().x, 0.f);
    EXPECT_FALSE(h.IsPlaying());
    h.Play();
    Frames(2);
    EXPECT_EQ(done, 3);
    h.Kill();
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(TweenEngine::Get().activeCount(), 0);
}

TEST_F(TweenTest, MaterialInstanceIsPrivateAndFollowsAReplacedMaterial) {
    auto hologram = std::make_shared<Material>("hologram");
    hologram->SetFloat("_GlowIntensity", 0.1f);
    auto real = std::make_shared<Material>("standard");
    real->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
    GameObject& slot = Make("Slot");
    auto& r = slot.AddComponent<MeshRenderer>();
    r.SetSharedMaterial(hologram);
    auto& twin = Make("Twin").AddComponent<MeshRenderer>();
    twin.SetSharedMaterial(hologram);

    // material() gives this renderer its own copy, so the write reaches neither the shared
    // hologram nor the twin that uses it too.
    r.material().SetFloat("_GlowIntensity", 0.8f);
    EXPECT_EQ(r.material().GetFloat("_GlowIntensity"), 0.8f);
    EXPECT_EQ(hologram->GetFloat("_GlowIntensity"), 0.1f);
    EXPECT_EQ(twin.drawMaterial()->GetFloat("_GlowIntensity"), 0.1f);
    EXPECT_EQ(r.sharedMaterial(), hologram);

    // A fade running while the material is replaced writes the new one's instance.
    tween::FadeAlpha(r, 0.f, 0.4f).SetEase(Ease::Linear);
    rt->Frame(0.1f);
    // Swapped a quarter of the way in. The tween has to look up the renderer's current instance
    // when it writes; one that held on to the old instance would leave the new material's alpha at
    // 1.
    r.SetSharedMaterial(real);
    Frames(3);
    EXPECT_EQ(r.drawMaterial()->shader, "standard");
    EXPECT_EQ(r.drawMaterial()->color().a, 0.f);
    EXPECT_EQ(r.drawMaterial()->color().r, 0.5f);
    // The fade went to a copy of real: that copy has the shader and the red of 0.5, while the
    // asset keeps alpha 1.
    EXPECT_EQ(real->color().a, 1.f);
}
