// The stick and the boxes under the joystick, and docking on the plugs.
#include "pillbox_fixture.h"

#include "platform/anim/particle_effect.h"
#include "platform/input/input.h"
#include "platform/ui/joystick.h"

using nlohmann::json;

namespace {

// Builds its own small scene instead of the shared rig. The stick works around x = 0 and the plug,
// piece and box stand in a column at x = 10, far outside the stick's range of -2.38 to 0.51, so
// the two halves don't touch each other.
class PillboxSteering : public PillboxTest {
protected:
    void SetUp() override {
        PillboxTest::SetUp();
        json objects = json::array();
        objects.push_back({{"name", "CanvasGameplay"},
                           {"components", {{{"type", "Canvas"}}}},
                           {"children",
                            {{{"name", "Joystick"},
                              {"id", "joystick"},
                              {"components",
                               {{{"type", "UIRect"}, {"sizeDelta", {300, 300}}}, {{"type", "VirtualJoystick"}}}}},
                             {{"name", "Tutorial"},
                              {"id", "tutorial"},
                              {"components", {{{"type", "UIRect"}}, {{"type", "Text"}, {"text", "Drag"}}}}}}}});
        // The constraints leave the stick free to slide in x and z and to turn about y. Gravity is
        // off, so it needs no floor.
        objects.push_back({{"name", "Cubuk"},
                           {"position", {0, 0.1, 0}},
                           {"components",
                            {{{"type", "Rigidbody"},
                              {"useGravity", false},
                              {"constraints", {"FreezeRotationX", "FreezeRotationZ", "FreezePositionY"}}},
                             {{"type", "BoxCollider"}, {"size", {0.14, 0.15, 0.8}}},
                             {{"type", "CubukControlller"},
                              {"mouseSensivity", 150},
                              {"virtualStick", {{"ref", "joystick"}, {"component", "VirtualJoystick"}}},
                              {"TutorialText", {{"ref", "tutorial"}}}}}}});
        // A plug with a piece resting on it, a box below it and its docking point.
        objects.push_back({{"name", "Sequencer"},
                           {"id", "seq"},
                           {"components", {{{"type", "BulletEvents"}, {"PillboxGesture", {{"ref", "hint"}}}}}}});
        objects.push_back({{"name", "Hint"}, {"id", "hint"}});
        // The plug spans y 0.9 to 1.1. Its top carries the piece and its underside is what the box
        // meets on the way up.
        objects.push_back({{"name", "Avoider"},
                           {"position", {10, 1, 0}},
                           {"components", {{{"type", "BoxCollider"}, {"size", {1, 0.2, 1}}}}}});
        // With a radius of 0.1 at y 1.2 the piece starts just touching the plug's top at 1.1, so
        // it settles with hardly any movement.
        objects.push_back({{"name", "Piece"},
                           {"tag", "bullets"},
                           {"position", {10, 1.2, 0}},
                           {"components",
                            {{{"type", "Rigidbody"}},
                             {{"type", "SphereCollider"}, {"radius", 0.1}},
                             {{"type", "BulletScript"}}}}});
        objects.push_back({{"name", "Dock"}, {"id", "dock"}, {"position", {10, 0.2, 0}}});
        // The trigger sits above the box's origin: centre 0.4 and height 0.3 put its top at -0.95
        // while the box is at -1.5. That leaves 1.85 units up to the plug. The steering starts
        // disabled, so a test that needs it must switch it on.
        objects.push_back(
            {{"name", "BulletBox1"},
             {"position", {10, -1.5, 0}},
             {"components",
              {{{"type", "Rigidbody"}, {"useGravity", false}, {"constraints", "FreezeRotation"}},
               {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1, 0.3, 1}}, {"center", {0, 0.4, 0}}},
               {{"type", "DrugBoxControler"},
                {"enabled", false},
                {"BulletEvents", {{"ref", "seq"}, {"component", "BulletEvents"}}},
                {"BulletBoxTransform", {{"ref", "dock"}, {"component", "Transform"}}},
                {"mouseSensivity", 100},
                {"VirtualStick", {{"ref", "joystick"}, {"component", "VirtualJoystick"}}}}}},
             {"children",
              {{{"name", "Model"}}, {{"name", "Effect"}, {"components", {{{"type", "ParticleEffect"}, {"preset", "sparkle"}}}}}}}});
        Build({{"objects", objects}});
    }
    eng::Transform& stick() { return Obj("Cubuk").transform(); }
    // Presses or releases at one fixed point. The pointer doesn't move while held, so the joystick
    // stays centred.
    void Hold(bool held) { eng::InputSystem::Get().SetPointer(held, {5, 5}); }
};

// Covers a position above the range, one below it and one inside, which must come through
// unchanged. Only x is held; z keeps the 0.3 it was given.
TEST_F(PillboxSteering, TheStickIsHeldInItsRangeAlsoWithThePointerUp) {
    struct Case {
        float x, expect;
    };
    for (const Case c : {Case{1.2f, 0.51f}, Case{-3.f, -2.38f}, Case{-1.f, -1.f}}) {
        stick().SetPosition({c.x, 0.1f, 0.3f});
        // The range is applied in the physics step. Two frames last 1/30 s, longer than a step of
        // 0.02 s, so at least one step falls within them; a single frame could pass without one.
        Frames(2);
        EXPECT_FLOAT_EQ(stick().position().x, c.expect);
        EXPECT_FLOAT_EQ(stick().position().z, 0.3f);
    }
    EXPECT_NE(scene().Find("Tutorial"), nullptr);  // nobody touched yet
}

TEST_F(PillboxSteering, HoldingWithTheJoystickCentredTurnsTheStickToPlus725) {
    Hold(true);
    Seconds(3.f);  // a new turn starts every step, so it closes in on the angle
    EXPECT_NEAR(eng::WrapAngle180(stick().localEulerAngles().y), 7.25f, 0.05f);
    EXPECT_EQ(scene().Find("Tutorial"), nullptr);  // gone at the first touch
    // The turn comes from the touch alone: a centred joystick gives the stick no sideways speed.
    EXPECT_FLOAT_EQ(Comp<CubukControlller>("Cubuk").velocityX(), 0);
}

TEST_F(PillboxSteering, TheJoystickMovesTheStickAndTurnsItTowardsItsWay) {
    auto& joy = Comp<eng::VirtualJoystick>("Joystick");
    Frames(1);
    const eng::Vec2 centre = joy.backgroundCenter();
    // The press starts on the centre and is dragged out a frame later, as a finger would do it.
    eng::InputSystem::Get().SetPointer(true, centre);
    Frames(1);
    // One radius to the left is full deflection, -1 on the x axis.
    eng::InputSystem::Get().SetPointer(true, centre + eng::Vec2(-joy.radius(), 0));
    Seconds(0.5f);
    EXPECT_NEAR(Comp<CubukControlller>("Cubuk").velocityX(), -3.f, 0.01f);  // 150 * 0.02 at full deflection
    // Half a second at -3 would cover about 1.5 units, so the limit of -1 leaves room for the
    // frames in which the stick gets going.
    EXPECT_LT(stick().position().x, -1.f);
    Seconds(2.5f);
    // The wrap brings an angle read as 352.75 to -7.25, so left and right turns can be compared by
    // sign.
    EXPECT_NEAR(eng::WrapAngle180(stick().localEulerAngles().y), -7.25f, 0.05f);
    // Held at the bound before each step, so it is never more than one step's travel past it.
    const float step_travel = 3.f * 0.02f;
    EXPECT_NEAR(stick().position().x, -2.38f - step_travel, 1e-3f);
    // Let go: the velocity is left to the physics (no drag here); the range still holds.
    eng::InputSystem::Get().SetPointer(false, centre);
    Seconds(0.5f);
    // The old speed of -3 still carries the stick one step past the bound after each correction,
    // so it rests at the same -2.44 as before the release.
    EXPECT_NEAR(stick().position().x, -2.38f - step_travel, 1e-3f);
    EXPECT_NEAR(Obj("Cubuk").GetComponent<eng::Rigidbody>()->velocity().x, -3.f, 1e-3f);
}

TEST_F(PillboxSteering, ABoxDocksOnThePlugAlsoWithItsSteeringOffAndTheOutletOpens) {
    auto& box = Obj("BulletBox1");
    auto& steer = Comp<DrugBoxControler>("BulletBox1");
    // The hint is switched on first, so finding it off later shows that docking did it.
    Obj("Hint").SetActive(true);
    Frames(30);  // the piece settles on the plug
    const float rest = Obj("Piece").transform().position().y;
    EXPECT_NEAR(rest, 1.2f, 0.02f);
    // At 2 units a second the 1.85 units to the plug take about 0.93 s, so the 1.2 s below leave
    // roughly a quarter of a second to move to the docking point.
    box.GetComponent<eng::Rigidbody>()->SetVelocity({0, 2, 0});
    // The rest of the test is about docking with the steering off, so it stops here if the
    // steering is on.
    ASSERT_FALSE(steer.enabled());
    Seconds(1.2f);
    EXPECT_TRUE(steer.docked());
    EXPECT_FALSE(steer.enabled());
    EXPECT_FALSE(Obj("Hint").activeSelf());
    // The outlet opens by making the plug's collider a trigger: it still exists but no longer
    // blocks the piece.
    EXPECT_TRUE(Obj("Avoider").GetComponent<eng::BoxCollider>()->isTrigger);
    // The count also serves further down, where a second docking would raise it to 2.
    EXPECT_EQ(Comp<eng::ParticleEffect>("Effect").playCount(), 1);
    EXPECT_TRUE(box.GetComponent<eng::Rigidbody>()->isKinematic);
    EXPECT_LT(glm::length(box.transform().position() - eng::Vec3(10, 0.2f, 0)), 1e-4f);
    // The plug no longer holds the piece up.
    Seconds(0.5f);
    EXPECT_LT(Obj("Piece").transform().position().y, rest - 0.3f);
    // A later touch of a plug leaves the docked box where it is.
    box.transform().SetPosition({10, 0.3f, 0});
    Frames(3);
    EXPECT_EQ(Comp<eng::ParticleEffect>("Effect").playCount(), 1);
    // Still at 0.3 and not drawn back to the dock's 0.2, so docking did not run a second time.
    EXPECT_FLOAT_EQ(box.transform().position().y, 0.3f);
}

TEST_F(PillboxSteering, APlugWithoutABoxColliderIsAnErrorLineAndTheBoxStillDocks) {
    auto& plug = Obj("Avoider");
    // The box collider is swapped for a sphere rather than just removed: the plug must remain
    // touchable, or the box would pass it without docking. The sphere's lowest point is at 0.7,
    // which the trigger reaches in about 0.83 s.
    eng::Destroy(plug.GetComponent<eng::BoxCollider>());
    auto& sphere = plug.AddComponent<eng::SphereCollider>();
    sphere.radius = 0.3f;
    Frames(1);
    Obj("BulletBox1").GetComponent<eng::Rigidbody>()->SetVelocity({0, 2, 0});
    Seconds(1.2f);
    EXPECT_TRUE(Comp<DrugBoxControler>("BulletBox1").docked());
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "'Avoider' has no BoxCollider"));
}

TEST_F(PillboxSteering, AnEnabledBoxFollowsTheJoystickInTheVerticalPlane) {
    auto& steer = Comp<DrugBoxControler>("BulletBox1");
    // The set-up leaves the steering disabled, and the joystick moves the box only through it.
    steer.SetEnabled(true);
    auto& joy = Comp<eng::VirtualJoystick>("Joystick");
    Frames(1);
    const eng::Vec2 centre = joy.backgroundCenter();
    eng::InputSystem::Get().SetPointer(true, centre);
    Frames(1);
    eng::InputSystem::Get().SetPointer(true, centre + eng::Vec2(0, -joy.radius()));
    const eng::Vec3 start = Obj("BulletBox1").transform().position();
    Seconds(0.5f);
    // Full deflection downwards gives 100 * 0.02 * -1 = -2, and the untouched x axis stays at
    // zero.
    EXPECT_NEAR(steer.velocityY(), -2.f, 0.01f);
    EXPECT_FLOAT_EQ(steer.velocityX(), 0);
    // About one unit of travel is expected in half a second; asking for 0.5 allows for the start.
    EXPECT_LT(Obj("BulletBox1").transform().position().y, start.y - 0.5f);
    eng::InputSystem::Get().SetPointer(false, centre);
    // Three frames, 0.05 s, hold at least two physics steps, so the release has reached the body.
    // Unlike the stick, which coasts on, the box must lose its speed.
    Frames(3);
    EXPECT_FLOAT_EQ(steer.velocityY(), 0);  // released: the box stops
    EXPECT_LT(glm::length(Obj("BulletBox1").GetComponent<eng::Rigidbody>()->velocity()), 1e-4f);
}

}  // namespace
