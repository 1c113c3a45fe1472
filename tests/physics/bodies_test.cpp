// Rigid bodies: torque, velocity across kinematic switches, teleports,
// transforms followed, constraints, drag.
#include <cmath>

#include "physics_fixture.h"

using namespace eng;

namespace {

class BodiesTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        PhysicsWorld::Get().SetGravity({0, -9.81f, 0});
    }
    GameObject& Floor() {
        auto& floor = Object("Floor", {0, -0.5f, 0});
        Box(floor, {40, 1, 40});
        return floor;
    }
};

// Rolls its ball with a torque added every frame, like a steering script.
class Roller : public Component {
public:
    Vec3 torque{0, 0, 0};
    void Update() override { GetComponent<Rigidbody>()->AddTorque(torque); }
};

}  // namespace

TEST_F(BodiesTest, TorqueRollsASphereAlongTheFloor) {
    Floor();
    auto& ball = Object("Ball", {0, 0.5f, 0});
    Sphere(ball, 0.5f);
    auto& rb = Body(ball);
    ball.AddComponent<Roller>().torque = {2, 0, 0};  // about +X: rolls towards +Z
    Steps(50);
    Vec3 p = ball.transform().position();
    EXPECT_GT(p.z, 0.5f);
    EXPECT_NEAR(p.x, 0, 1e-3f);
    EXPECT_NEAR(p.y, 0.5f, 0.02f);
    EXPECT_GT(rb.angularVelocity().x, 1.f);
    // Rolling (friction drives it): v close to w r.
    EXPECT_NEAR(rb.velocity().z / (rb.angularVelocity().x * 0.5f), 1, 0.15f);

    // Torque about -Z rolls it towards +X; frozen rotation stops it rolling.
    ball.GetComponent<Roller>()->torque = {0, 0, -2};
    rb.SetVelocity({0, 0, 0});
    rb.SetAngularVelocity({0, 0, 0});
    Steps(50);
    EXPECT_GT(ball.transform().position().x, 0.5f);
    rb.constraints = RigidbodyConstraints::FreezeRotation;
    rb.SetAngularVelocity({0, 0, 0});
    Quat q = ball.transform().rotation();
    Steps(20);
    EXPECT_GT(std::abs(glm::dot(q, ball.transform().rotation())), 0.99999f);
}

TEST_F(BodiesTest, VelocitySetWhileKinematicIsKeptWhenTurningDynamic) {
    auto& cart = Object("Cartridge", {0, 10, 0});
    Box(cart, {0.2f, 0.5f, 0.2f});
    auto& rb = Body(cart, true);
    Steps(5);
    EXPECT_FLOAT_EQ(cart.transform().position().y, 10);  // kinematic: no fall
    rb.SetVelocity({0, -10, 0});
    rb.isKinematic = false;
    Steps(1);
    // One step from -10 u/s with gravity on top.
    EXPECT_NEAR(rb.velocity().y, -10 - 9.81f * 0.02f, 1e-3f);
    EXPECT_NEAR(cart.transform().position().y, 10 + (-10 - 9.81f * 0.02f) * 0.02f, 1e-4f);

    // Back to kinematic: it stops and follows its transform only.
    rb.isKinematic = true;
    Steps(1);
    float y = cart.transform().position().y;
    Steps(5);
    EXPECT_FLOAT_EQ(cart.transform().position().y, y);
    EXPECT_EQ(rb.velocity(), Vec3(0));
    // The other order (clear the flag, then set the velocity) gives the same.
    rb.isKinematic = false;
    rb.SetVelocity({0, -10, 0});
    Steps(1);
    EXPECT_NEAR(rb.velocity().y, -10 - 9.81f * 0.02f, 1e-3f);
}

TEST_F(BodiesTest, WritingTheTransformTeleportsAndKeepsVelocity) {
    auto& puck = Object("Puck", {0, 0, 0});
    Sphere(puck, 0.2f);
    auto& rb = Body(puck, false, false);
    rb.SetVelocity({1, 0, 0});
    Steps(10);
    EXPECT_NEAR(puck.transform().position().x, 0.2f, 1e-4f);
    puck.transform().SetPosition({5, 1, 0});
    Steps(10);
    EXPECT_NEAR(puck.transform().position().x, 5.2f, 1e-4f);
    EXPECT_NEAR(puck.transform().position().y, 1, 1e-5f);
    EXPECT_NEAR(rb.velocity().x, 1, 1e-5f);

    // A dynamic body under a moving parent follows the parent's moves.
    auto& table = Object("Table", {0, 0, 0});
    puck.transform().SetParent(&table.transform());
    rb.SetVelocity({0, 0, 0});
    Steps(1);
    Vec3 before = puck.transform().position();
    table.transform().SetPosition({0, 0, 3});
    Steps(1);
    EXPECT_NEAR(puck.transform().position().z, before.z + 3, 1e-4f);
}

TEST_F(BodiesTest, CollidersFollowTheirTransformsAndReparenting) {
    Floor();
    // A static blocker moved by code blocks at its new place.
    auto& wall = Object("Wall", {10, 0.5f, 0});
    Box(wall, {1, 1, 1});
    auto& ball = Object("Ball", {0, 3, 0});
    Sphere(ball, 0.25f);
    Body(ball);
    Steps(1);
    wall.transform().SetPosition({0, 0.5f, 0});
    Steps(100);
    EXPECT_NEAR(ball.transform().position().y, 1.25f, 0.02f);

    // A box reparented under a body becomes part of it and falls with it.
    auto& crate = Object("Crate", {5, 3, 0});
    auto& crateBody = Body(crate);
    Box(crate, {1, 1, 1});
    auto& lid = Object("Lid", {5, 4, 0});
    Box(lid, {1, 0.2f, 1});
    Steps(5);
    EXPECT_FLOAT_EQ(lid.transform().position().y, 4);
    lid.transform().SetParent(&crate.transform());
    float above = lid.transform().localPosition().y;
    Steps(100);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(lid.transform().position().y, 0.5f + above, 0.03f);
    // ... and its ray hits name the crate's body.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.get(), lid.GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody.get(), &crateBody);
    EXPECT_NEAR(hit.point.y, 0.6f + above, 0.03f);
}

TEST_F(BodiesTest, ConstraintsDragAndForces) {
    auto& slider = Object("Slider", {0, 0, 0});
    Box(slider, {1, 1, 1});
    auto& rb = Body(slider);
    rb.constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
    rb.drag = 1;
    rb.SetVelocity({1, 0, 0});
    Steps(50);
    EXPECT_NEAR(slider.transform().position().y, 0, 1e-5f);
    EXPECT_NEAR(rb.velocity().x, std::pow(1 / 1.02f, 50.f), 1e-3f);  // v *= 1 / (1 + drag dt) per step

    // A velocity set along a frozen axis moves nothing there, set before the
    // first step or on a live body.
    for (bool live : {false, true}) {
        const float z = live ? 40.f : 30.f;
        auto& pinned = Object(live ? "PinnedLive" : "Pinned", {0, 5, z});
        Sphere(pinned, 0.5f);
        auto& p = Body(pinned, false, false);
        p.constraints = RigidbodyConstraints::FreezePositionZ;
        if (live) Steps(1);
        p.SetVelocity({1, 0, 3});
        Steps(10);
        EXPECT_NEAR(pinned.transform().position().z, z, 1e-4f) << live;
        EXPECT_NEAR(pinned.transform().position().x, 0.2f, 1e-3f) << live;
    }

    auto& rocket = Object("Rocket", {10, 0, 0});
    Sphere(rocket, 0.5f);
    auto& r = Body(rocket, false, false);
    r.mass = 2;
    r.AddForce({4, 0, 0});  // N over one step: dv = F/m dt
    Steps(1);
    EXPECT_NEAR(r.velocity().x, 4 / 2.f * 0.02f, 1e-5f);
    r.AddForce({0, 1, 0}, ForceMode::Impulse);  // dv = J/m
    r.AddForce({0, 0, 3}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(r.velocity().y, 0.5f, 1e-5f);
    EXPECT_NEAR(r.velocity().z, 3, 1e-5f);

    // A body with no collider still falls; sleeping bodies wake when pushed.
    auto& ghost = Object("Ghost", {20, 0, 0});
    auto& g = Body(ghost);
    Steps(10);
    EXPECT_LT(ghost.transform().position().y, -0.1f);
    EXPECT_NEAR(g.velocity().y, -9.81f * 0.2f, 1e-3f);
}
