// Joints: hinge and ball-and-socket limits against gravity, a limp chain
// that settles without exploding, frames kept across the switch from
// kinematic to dynamic, and joints whose bodies go away.
#include <cmath>

#include "physics_fixture.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/joint.h"

using namespace eng;

namespace {

class JointTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        PhysicsWorld::Get().SetGravity({0, -9.81f, 0});
    }
    // A 1-unit bar from its pivot along +Z, horizontal at first.
    GameObject& Bar(const std::string& name, Vec3 pivot) {
        auto& go = Object(name, pivot);
        auto& box = Box(go, {0.1f, 0.1f, 1});
        box.center = {0, 0, 0.5f};
        auto& rb = Body(go);
        rb.angularDrag = 0.5f;
        return go;
    }
    static float Droop(const GameObject& bar) { return Angle(bar.transform().forward(), vec3::forward); }
};

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TEST_F(JointTest, AHingeStopsAtItsLimits) {
    struct Case {
        float lower, upper, expect;
    };
    // Gravity turns the bar's free end down: a positive turn about +X.
    for (Case c : {Case{0, 30, 30}, Case{-30, 0, 0}, Case{-45, 60, 60}}) {
        SetUp();
        auto& bar = Bar("Bar", {0, 2, 0});
        auto& h = bar.AddComponent<HingeJoint>();
        h.axis = {1, 0, 0};
        h.lowerLimit = c.lower;
        h.upperLimit = c.upper;
        float worst = 0;
        for (int i = 0; i < 150; ++i) {
            Steps(1);
            worst = std::max(worst, h.angle() - c.upper);
        }
        SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper);
        EXPECT_TRUE(h.active());
        EXPECT_NEAR(h.angle(), c.expect, 2.f);
        EXPECT_NEAR(Droop(bar), std::abs(c.expect), 2.f);
        EXPECT_LT(worst, 6.f);  // never far past the stop
        // The pivot stays where it was.
        EXPECT_NEAR(glm::length(bar.transform().position() - Vec3(0, 2, 0)), 0, 0.02f);
        TearDown();
    }
}

TEST_F(JointTest, ABallJointKeepsItsAxisInsideTheCone) {
    for (float cone : {20.f, 50.f}) {
        SetUp();
        auto& bar = Bar("Bar", {0, 2, 0});
        auto& b = bar.AddComponent<BallJoint>();
        b.axis = {0, 0, 1};  // twist along the bar
        b.swingAxis = {1, 0, 0};
        b.swingLimit1 = cone;
        b.swingLimit2 = cone;
        b.twistLimit = 10;
        float worst = 0;
        for (int i = 0; i < 150; ++i) {
            Steps(1);
            worst = std::max(worst, Droop(bar));
        }
        SCOPED_TRACE(cone);
        EXPECT_NEAR(Droop(bar), cone, 3.f);
        EXPECT_LT(worst, cone + 5.f);
        EXPECT_NEAR(glm::length(bar.transform().position() - Vec3(0, 2, 0)), 0, 0.02f);
        TearDown();
    }
}

TEST_F(JointTest, ALimpChainSettlesWithoutExploding) {
    auto& floor = Object("Floor", {0, -0.5f, 0});
    Box(floor, {20, 1, 20});
    // Six links dropped from 1.5 above the floor, each held to the previous
    // one at its start.
    const int kLinks = 6;
    std::vector<GameObject*> links;
    for (int i = 0; i < kLinks; ++i) {
        // A zigzag on its side (local -Y along the link), each link starting
        // where the previous one ends.
        const Vec3 at = links.empty() ? Vec3(0, 1.5f, 0) : links.back()->transform().TransformPoint({0, -0.4f, 0});
        auto& go = Object("Link" + std::to_string(i), at);
        go.transform().SetRotation(Euler(0, i % 2 ? 30.f : -30.f, 90));
        auto& c = go.AddComponent<CapsuleCollider>();
        c.radius = 0.06f;
        c.height = 0.4f;
        c.center = {0, -0.2f, 0};
        auto& rb = Body(go);
        rb.mass = 2;
        rb.drag = 0.5f;  // limbs' damping: a capsule on its own would roll on for long
        rb.angularDrag = 0.8f;
        if (i > 0) {
            auto& j = go.AddComponent<BallJoint>();
            j.connectedBody = Ref<Rigidbody>(*links.back()->GetComponent<Rigidbody>());
            j.axis = {0, -1, 0};
            j.swingLimit1 = j.swingLimit2 = 60;
            j.twistLimit = 20;
        }
        links.push_back(&go);
    }
    float fastest = 0;
    for (int i = 0; i < 400; ++i) {
        Steps(1);
        for (auto* l : links) fastest = std::max(fastest, glm::length(l->GetComponent<Rigidbody>()->velocity()));
    }
    EXPECT_LT(fastest, 8.f);  // a fall from 1.5 is about 5.4 u/s; an explosion is far more
    for (int i = 0; i < kLinks; ++i) {
        const Vec3 p = links[i]->transform().position();
        ASSERT_TRUE(Finite(p));
        EXPECT_LT(glm::length(links[i]->GetComponent<Rigidbody>()->velocity()), 0.1f) << i;  // at rest
        EXPECT_GT(p.y, -0.05f) << i;  // on the floor, not through it
        EXPECT_LT(p.y, 0.4f) << i;
        if (i > 0) {
            // Each link still starts where the previous one ends.
            const Vec3 end = links[i - 1]->transform().TransformPoint({0, -0.4f, 0});
            EXPECT_LT(glm::length(end - p), 0.05f) << i;
        }
    }
}

TEST_F(JointTest, FramesHoldAcrossTheSwitchFromKinematicToDynamic) {
    // Two kinematic limbs with their colliders off (an animated ragdoll),
    // then colliders on and dynamic: the joint holds them at the same point.
    auto& upper = Object("Upper", {0, 2, 0});
    auto& cu = upper.AddComponent<CapsuleCollider>();
    cu.radius = 0.06f;
    cu.height = 0.4f;
    cu.center = {0, -0.2f, 0};
    auto& ru = Body(upper, true);
    auto& anchor = upper.AddComponent<BallJoint>();  // held to the world
    anchor.axis = {0, -1, 0};
    auto& lower = Object("Lower", {0, -0.4f, 0}, &upper.transform());
    auto& cl = lower.AddComponent<CapsuleCollider>();
    cl.radius = 0.05f;
    cl.height = 0.4f;
    cl.center = {0, -0.2f, 0};
    auto& rl = Body(lower, true);
    auto& elbow = lower.AddComponent<HingeJoint>();
    elbow.connectedBody = Ref<Rigidbody>(ru);
    elbow.axis = {1, 0, 0};
    elbow.lowerLimit = 0;
    elbow.upperLimit = 90;
    cu.SetEnabled(false);
    cl.SetEnabled(false);
    Steps(3);
    EXPECT_TRUE(elbow.active());
    cu.SetEnabled(true);
    cl.SetEnabled(true);
    ru.isKinematic = false;
    rl.isKinematic = false;
    rl.SetVelocity({0, 0, 2});  // a push: the hinge lets it swing forward and up
    Steps(100);
    EXPECT_LT(glm::length(lower.transform().position() - upper.transform().TransformPoint({0, -0.4f, 0})), 0.03f);
    EXPECT_LT(glm::length(upper.transform().position() - Vec3(0, 2, 0)), 0.03f);
    EXPECT_GE(elbow.angle(), -3.f);
    EXPECT_LE(elbow.angle(), 93.f);
}

TEST_F(JointTest, AJointWhoseBodyGoesAwayHoldsNothingAndNeverCrashes) {
    auto& a = Bar("A", {0, 2, 0});
    auto& b = Bar("B", {0, 2, 1});
    auto& j = b.AddComponent<BallJoint>();
    j.connectedBody = Ref<Rigidbody>(*a.GetComponent<Rigidbody>());
    a.AddComponent<HingeJoint>().axis = {1, 0, 0};  // A hangs from the world
    Steps(5);
    EXPECT_TRUE(j.active());
    scene().Destroy(&a);
    Steps(2);
    EXPECT_FALSE(j.active());  // not held to the world instead
    Steps(20);
    EXPECT_LT(b.transform().position().y, 1.5f);  // B falls freely
    j.SetEnabled(false);
    Steps(1);
    scene().Destroy(&b);
    Steps(2);
}

TEST_F(JointTest, ADisabledJointLetsGoAndHoldsAgainWhenEnabled) {
    auto& bar = Bar("Bar", {0, 2, 0});
    auto& h = bar.AddComponent<HingeJoint>();
    h.axis = {1, 0, 0};
    Steps(5);
    h.SetEnabled(false);
    Steps(10);
    EXPECT_FALSE(h.active());
    EXPECT_LT(bar.transform().position().y, 1.9f);  // falling
    h.SetEnabled(true);
    Steps(1);
    EXPECT_TRUE(h.active());
}
