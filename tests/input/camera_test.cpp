// Camera conversions and the main camera rule.
#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/render/camera.h"

using namespace eng;

namespace {

// Places cameras in a small scene and checks screen conversions against separately computed
// geometry, then which camera Camera::main picks as cameras change. SetUp fixes the screen at 1080
// x 1920, which puts its centre at (540, 960), and makes the fixture's scene current. TearDown
// clears that pointer while the scene member still exists.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(1080, 1920);
        Scene::SetCurrent(&scene);
    }
    void TearDown() override { Scene::SetCurrent(nullptr); }
    Camera& MakeCamera(const std::string& name, float depth, const char* tag = "MainCamera") {
        auto& go = scene.CreateObject(name);
        go.SetTag(tag);
        auto& cam = go.AddComponent<Camera>();
        cam.depth = depth;
        return cam;
    }
    Scene scene{"camera"};
};

}  // namespace

TEST_F(CameraTest, WorldScreenRoundTripAndRayThroughTheCentre) {
    Camera& cam = MakeCamera("Cam", 0);
    cam.transform().SetPosition({1, 2, -5});
    cam.transform().SetEulerAngles({20, -30, 0});
    cam.fieldOfView = 50;

    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{2, -1, 3}, Vec3{-3, 4, 8}, Vec3{0.5f, 2, -2}}) {
        Vec3 s = cam.WorldToScreenPoint(p);
        // Undoing the camera's rotation on the offset from its position gives the point in camera
        // space, an independent source for the expected depth.
        Vec3 local = glm::inverse(cam.transform().rotation()) * (p - cam.transform().position());
        EXPECT_NEAR(s.z, local.z, 1e-4f) << "z is the depth along the forward axis";
        Vec3 back = cam.ScreenToWorldPoint(s);
        EXPECT_NEAR(glm::length(back - p), 0, 1e-3f);
    }
    // Points on the forward axis land on the centre; the centre ray runs along it.
    Vec3 ahead = cam.transform().position() + cam.transform().forward() * 7.f;
    Vec3 s = cam.WorldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 540, 1e-2f);
    EXPECT_NEAR(s.y, 960, 1e-2f);
    EXPECT_NEAR(s.z, 7, 1e-4f);
    Ray r = cam.ScreenPointToRay({540, 960});
    EXPECT_NEAR(glm::dot(r.direction, cam.transform().forward()), 1, 1e-5f);
    // The ray starts on the near clip plane, nearClipPlane units ahead of the camera, not at the
    // camera's own position.
    EXPECT_NEAR(glm::length(r.origin - (cam.transform().position() + cam.transform().forward() * cam.nearClipPlane)),
                0, 1e-4f);
    // The top edge of the screen sits at half the vertical field of view.
    Ray top = cam.ScreenPointToRay({540, 1920});
    // The field of view of 50 degrees spans the full height, so the top edge is 50 / 2 = 25
    // degrees off the axis.
    EXPECT_NEAR(glm::degrees(std::acos(glm::dot(top.direction, cam.transform().forward()))), 25, 1e-2f);
    EXPECT_GT(glm::dot(top.direction, cam.transform().up()), 0) << "y grows upwards";
    Ray right = cam.ScreenPointToRay({1080, 960});
    EXPECT_GT(glm::dot(right.direction, cam.transform().right()), 0) << "x grows to the right";
    EXPECT_NEAR(cam.aspect(), 1080.f / 1920.f, 1e-6f);
}

TEST_F(CameraTest, MainCameraIsTheEnabledTaggedOneWithHighestDepthLatestOnATie) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& frame = MakeCamera("Frame", 0);
    EXPECT_EQ(Camera::main(), &frame);
    Camera& level = MakeCamera("Level", 0);
    EXPECT_EQ(Camera::main(), &level) << "latest created wins a tie";
    // Toggling must leave the creation order alone, or Frame would now win the tie at depth 0.
    frame.SetEnabled(false);
    frame.SetEnabled(true);
    EXPECT_EQ(Camera::main(), &level) << "re-enabling an older camera does not make it newer";
    frame.depth = 1;
    EXPECT_EQ(Camera::main(), &frame);
    frame.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &level);
    // Both newcomers beat Level's depth of 0 but must be passed over: one has the wrong tag at 5,
    // the other an inactive object at 9.
    MakeCamera("Untagged", 5, "Untagged");
    Camera& hidden = MakeCamera("Hidden", 9);
    hidden.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &level);
    // With Level gone, Frame is disabled, Untagged has the wrong tag and Hidden is inactive, so no
    // candidate remains. The change shows at once, without a frame being run.
    scene.Destroy(&level.gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
}
