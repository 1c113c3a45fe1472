// Bodies carried by moving parents, and surface materials.
#include <cmath>

#include "physics_fixture.h"
#include "platform/core/builder.h"

using namespace eng;

namespace {

class CarryTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        PhysicsWorld::Get().SetGravity({0, -9.81f, 0});
    }
    // Runs `seconds` of 1/60 s frames (physics steps as they fall due),
    // calling `move(t)` with the time in 0..1 before each frame.
    template <class F>
    void Animate(float seconds, F&& move) {
        const int frames = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 1; i <= frames; ++i) {
            move(static_cast<float>(i) / frames);
            rt->Frame(1.f / 60.f);
        }
    }
};

}  // namespace

// A crate resting on a tray (static colliders, no body) that hangs under a
// moving pivot and holds the crate as its child: whatever the pivot does, the
// crate stays where it lies on the tray, and it is not thrown when the
// pivot stops.
TEST_F(CarryTest, ABodyRestingOnItsParentTrayRidesWithIt) {
    struct Case {
        const char* name;
        Vec3 move;   // pivot translation over the move
        Vec3 euler;  // pivot turn over the move (degrees)
        float seconds;
    };
    for (const Case& c : {Case{"tilt", {0, 0, 0}, {0, 0, 12}, 1.f}, Case{"lift", {0, 1.5f, 0}, {0, 0, 0}, 0.5f},
                          Case{"slide", {2, 0, 0}, {0, 0, 0}, 0.5f}, Case{"lift and turn", {0, 1, 0.5f}, {8, 40, -6}, 0.8f},
                          Case{"quick tilt", {0, 0, 0}, {0, 0, -15}, 0.3f}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto& pivot = Object("Pivot", {0, 1, 0});
        auto& tray = Object("Tray", {0.3f, 0, 0.2f}, &pivot.transform());
        Box(tray, {3, 0.2f, 3}).friction = 1.f;
        auto& crate = Object("Crate", {0.8f, 0.35f, -0.4f}, &tray.transform());
        Box(crate, {0.5f, 0.5f, 0.5f}).friction = 1.f;
        auto& body = Body(crate);
        body.drag = 0.5f;
        Steps(60);  // settles onto the tray
        const Vec3 rest = crate.transform().localPosition();
        ASSERT_NEAR(rest.y, 0.35f, 0.03f);

        const Vec3 from = pivot.transform().position();
        const Quat turn = Quat(glm::radians(c.euler));  // same for any Euler order at these sizes
        Animate(c.seconds, [&](float t) {
            const float k = t * t * (3 - 2 * t);
            pivot.transform().SetPositionAndRotation(from + c.move * k, glm::slerp(Quat(1, 0, 0, 0), turn, k));
        });
        EXPECT_LT(glm::length(crate.transform().localPosition() - rest), 0.02f) << "moved on the tray";
        Steps(30);
        EXPECT_LT(glm::length(crate.transform().localPosition() - rest), 0.02f) << "after the stop";
        EXPECT_LT(glm::length(body.velocity()), 0.05f) << "thrown when the pivot stopped";
    }
}

// Without colliders under the parent, the parent's moves alone carry the
// body, its rotation included, while it keeps its own velocity.
TEST_F(CarryTest, AParentWithoutCollidersCarriesItsBodiesAndTheirOwnMotion) {
    auto& pivot = Object("Pivot", {0, 0, 0});
    auto& puck = Object("Puck", {1, 0, 0}, &pivot.transform());
    Sphere(puck, 0.2f);
    auto& rb = Body(puck, false, false);
    Steps(1);
    // A quarter turn of the pivot about Y takes the puck from +X to -Z.
    Animate(0.5f, [&](float t) { pivot.transform().SetRotation(Quat(glm::radians(Vec3(0, 90 * t, 0)))); });
    EXPECT_LT(glm::length(puck.transform().position() - Vec3(0, 0, -1)), 1e-3f);
    EXPECT_LT(glm::length(puck.transform().localPosition() - Vec3(1, 0, 0)), 1e-3f);
    EXPECT_LT(glm::length(puck.transform().rotation() * Vec3(1, 0, 0) - Vec3(0, 0, -1)), 1e-3f);
    // Its own velocity goes on from wherever the parent takes it.
    rb.SetVelocity({0, 1, 0});
    Animate(0.5f, [&](float t) { pivot.transform().SetPosition({3 * t, 0, 0}); });
    EXPECT_LT(glm::length(puck.transform().position() - Vec3(3, 0.5f, -1)), 1e-3f);
    EXPECT_NEAR(rb.velocity().y, 1, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 0, 1e-4f);
    // Writing the body's own transform is still a teleport.
    puck.transform().SetPosition({0, 5, 0});
    Steps(1);
    EXPECT_NEAR(puck.transform().position().y, 5.02f, 1e-4f);
}

// A kinematic paddle under a moving parent follows it and pushes a free ball.
TEST_F(CarryTest, AKinematicBodyUnderAMovingParentPushesWhatItMeets) {
    auto& floor = Object("Floor", {0, -0.5f, 0});
    Box(floor, {40, 1, 40});
    auto& arm = Object("Arm", {-2, 0.5f, 0});
    auto& paddle = Object("Paddle", {0, 0, 0}, &arm.transform());
    Box(paddle, {0.2f, 1, 2});
    Body(paddle, true);
    auto& ball = Object("Ball", {0, 0.3f, 0});
    Sphere(ball, 0.3f);
    auto& rb = Body(ball);
    Steps(30);
    ASSERT_NEAR(ball.transform().position().x, 0, 1e-3f);
    Animate(1.f, [&](float t) { arm.transform().SetPosition({-2 + 4 * t, 0.5f, 0}); });
    EXPECT_NEAR(paddle.transform().position().x, 2, 1e-4f);
    EXPECT_GT(ball.transform().position().x, 2.3f) << "the paddle went through the ball";
    EXPECT_GT(rb.velocity().x, 1.f);
}

TEST_F(CarryTest, CollidersTakeFrictionAndBounciness) {
    auto& floor = Object("Floor", {0, -0.5f, 0});
    auto& floorBox = Box(floor, {400, 1, 40});
    struct Slide {
        std::optional<float> friction;
        float minDistance, maxDistance;
    };
    // A crate sent sliding at 4 units/s: the default material (0.6 x 0.6)
    // stops it within about 2.3 units, ice keeps it going, rubber stops it short.
    float x = 0;
    for (const Slide& s : {Slide{std::nullopt, 1.8f, 2.8f}, Slide{0.f, 7.5f, 8.5f}, Slide{1.6f, 0.3f, 1.2f}}) {
        auto& crate = Object("Crate", {x, 0.25f, 0});
        auto& box = Box(crate, {0.5f, 0.5f, 0.5f});
        box.friction = s.friction;
        auto& rb = Body(crate);
        rb.constraints = RigidbodyConstraints::FreezeRotation;
        Steps(10);
        rb.SetVelocity({4, 0, 0});
        Steps(100);
        const float d = crate.transform().position().x - x;
        EXPECT_GT(d, s.minDistance) << (s.friction ? *s.friction : -1);
        EXPECT_LT(d, s.maxDistance) << (s.friction ? *s.friction : -1);
        x += 20;
    }
    // A ball sent rolling: rolling friction stops it, without it rolls on.
    for (std::optional<float> rolling : {std::optional<float>(), std::optional<float>(0.02f)}) {
        auto& ball = Object("Roller", {x, 0.3f, 0});
        Sphere(ball, 0.3f).rollingFriction = rolling;
        auto& rb = Body(ball);
        Steps(10);
        rb.SetVelocity({2, 0, 0});
        Steps(200);
        const float d = ball.transform().position().x - x;
        if (rolling) {
            EXPECT_LT(d, 3.f);
            EXPECT_LT(glm::length(rb.velocity()), 0.05f);
        } else {
            EXPECT_GT(d, 5.f);
        }
        x += 20;
    }
    // A ball dropped from 2 units: bounciness on either side bounces it.
    struct Drop {
        std::optional<float> ball, floor;
        float minPeak, maxPeak;
    };
    for (const Drop& d : {Drop{std::nullopt, std::nullopt, 0, 0.35f}, Drop{0.8f, std::nullopt, 1.1f, 1.5f},
                          Drop{std::nullopt, 0.8f, 1.1f, 1.5f}, Drop{1.f, std::nullopt, 1.8f, 2.2f}}) {
        floorBox.bounciness = d.floor;
        auto& ball = Object("Ball", {x, 2.3f, 0});
        Sphere(ball, 0.3f).bounciness = d.ball;
        Body(ball);
        float peak = 0;
        bool landed = false;
        for (int i = 0; i < 150; ++i) {
            Steps(1);
            const float y = ball.transform().position().y - 0.3f;
            if (y < 0.05f) landed = true;
            if (landed) peak = std::max(peak, y);
        }
        EXPECT_TRUE(landed);
        EXPECT_GE(peak, d.minPeak);
        EXPECT_LT(peak, d.maxPeak);
        x += 20;
    }
}

TEST_F(CarryTest, TheProjectSetsTheDefaultMaterialAndDataIsChecked) {
    log::Capture log;
    PhysicsWorld::Get().Configure(
        {{"defaultMaterial", {{"friction", 0.2}, {"bounciness", 2}, {"rollingFriction", 0.01}}}});
    EXPECT_FLOAT_EQ(PhysicsWorld::Get().defaultMaterial().friction, 0.2f);
    EXPECT_FLOAT_EQ(PhysicsWorld::Get().defaultMaterial().rollingFriction, 0.01f);
    EXPECT_FLOAT_EQ(PhysicsWorld::Get().defaultMaterial().bounciness, 0.f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "defaultMaterial.bounciness must be a number in 0..1"));
    PhysicsWorld::Get().SetDefaultMaterial({-1.f, 0.5f});
    EXPECT_FLOAT_EQ(PhysicsWorld::Get().defaultMaterial().friction, 0.f);
    EXPECT_FLOAT_EQ(PhysicsWorld::Get().defaultMaterial().bounciness, 0.5f);
    PhysicsWorld::Get().Configure(nlohmann::json::object());
    EXPECT_FLOAT_EQ(PhysicsWorld::Get().defaultMaterial().friction, 0.6f);

    // Scene data: both fields are optional and range-checked.
    nlohmann::json good = {{"objects", {{{"name", "Ice"},
                                         {"components", {{{"type", "BoxCollider"}, {"friction", 0.05}, {"bounciness", 0.3}}}}}}}};
    BuildResult built = BuildObjects(scene(), good, "test");
    ASSERT_TRUE(built.ok()) << built.Message();
    ASSERT_EQ(built.roots.size(), 1u);
    auto* ice = built.roots[0]->GetComponent<BoxCollider>();
    ASSERT_TRUE(ice && ice->friction && ice->bounciness);
    EXPECT_FLOAT_EQ(*ice->friction, 0.05f);
    EXPECT_FLOAT_EQ(*ice->bounciness, 0.3f);
    for (auto [field, value] : {std::pair{"friction", -0.1}, std::pair{"bounciness", 1.5}}) {
        nlohmann::json bad = {{"objects", {{{"name", "Bad"}, {"components", {{{"type", "SphereCollider"}, {field, value}}}}}}}};
        BuildResult r = BuildObjects(scene(), bad, "test");
        EXPECT_FALSE(r.ok()) << field;
        EXPECT_NE(r.Message().find(field), std::string::npos) << r.Message();
    }
}
