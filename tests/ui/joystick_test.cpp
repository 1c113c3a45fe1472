// The virtual joystick driven by a scripted drag: axes, dead zone, range
// clamp, axis options, snapping, floating mode and release to zero.
#include <cmath>

#include "platform/core/transform.h"
#include "platform/ui/joystick.h"
#include "platform/ui/widgets.h"
#include "ui_fixture.h"

using namespace eng;

namespace {

// Area 600x600 centred at (540, 460); background 200x200 (radius 100 px) in
// its middle; handle 80x80 inside the background.
const char* kStick = R"({ "objects": [
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "id": "stick", "name": "Joystick", "components": [
          { "type": "UIRect", "sizeDelta": [600, 600], "anchoredPosition": [0, -500] },
          { "type": "VirtualJoystick", "background": { "ref": "bg", "component": "UIRect" },
            "handle": { "ref": "handle", "component": "UIRect" } } ],
        "children": [
          { "id": "bg", "name": "Background", "components": [
              { "type": "UIRect", "sizeDelta": [200, 200] }, { "type": "Image" } ],
            "children": [
              { "id": "handle", "name": "Handle", "components": [
                  { "type": "UIRect", "sizeDelta": [80, 80] }, { "type": "Image" } ] } ] } ] } ] }
] })";

// Loads the stick scene and runs one frame before each test, so a test starts from a laid-out,
// untouched joystick. Offsets in the tests are pixels from `centre`: the canvas centre (540, 960)
// moved down by 500.
class JoystickTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Load(kStick);
        stick = Obj("Joystick").GetComponent<VirtualJoystick>();
        Idle();  // Start: handle centred
    }
    // Looks the handle up and reads its rectangle on each call, so the result follows the last
    // frame's drag.
    Vec2 HandleCentre() { return Obj("Handle").GetComponent<UIRect>()->screenRect().center(); }
    VirtualJoystick* stick = nullptr;
    const Vec2 centre{540, 460};
};

}  // namespace

// One press followed only by holds, so each expected value has to come from the current pointer
// position and not from the path that led there.
TEST_F(JoystickTest, AxesFromADragWithRangeClampAndReleaseToZero) {
    struct Case {
        Vec2 offset;  // from the background centre, pixels
        float h, v;
    };
    // Offsets are divided by the 100 px radius, and a vector longer than 1 is scaled back to
    // length 1. {0, -25} gives -0.25; {300, 300} becomes (3, 3) and then 0.7071 on each axis;
    // {-60, 80} is exactly 100 px long and stays (-0.6, 0.8).
    const Case drag[] = {
        {{50, 0}, 0.5f, 0.f},
        {{0, -25}, 0.f, -0.25f},
        {{300, 0}, 1.f, 0.f},                   // clamped at the rim
        {{300, 300}, 0.7071068f, 0.7071068f},   // clamped along the diagonal
        {{-60, 80}, -0.6f, 0.8f},
    };
    Press(centre + Vec2(50, 0));
    EXPECT_TRUE(stick->isHeld());
    for (const Case& c : drag) {
        Hold(centre + c.offset);
        EXPECT_NEAR(stick->Horizontal(), c.h, 1e-5f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(stick->Vertical(), c.v, 1e-5f) << c.offset.x << "," << c.offset.y;
    }
    // Depends on the last row of the table: the handle still sits 60 px left of and 80 px above
    // the centre.
    Vec2 h = HandleCentre();
    EXPECT_NEAR(h.x, centre.x - 60, 1e-3f);
    EXPECT_NEAR(h.y, centre.y + 80, 1e-3f);
    Hold({1000, 1900});  // far outside: still held, clamped
    EXPECT_NEAR(std::hypot(stick->Horizontal(), stick->Vertical()), 1.f, 1e-5f);
    Release({1000, 1900});
    // Compared exactly, unlike the values during the drag: release must store zero and not ease
    // towards it.
    EXPECT_EQ(stick->Horizontal(), 0.f);
    EXPECT_EQ(stick->Vertical(), 0.f);
    EXPECT_FALSE(stick->isHeld());
    EXPECT_NEAR(glm::length(HandleCentre() - centre), 0.f, 1e-3f);
    // Further frames with the pointer up must not bring the old value back.
    Idle(3);
    EXPECT_EQ(stick->Horizontal(), 0.f);
}

// Each row sets all five settings, so no row inherits from the one before, and each is its own
// press and release.
TEST_F(JoystickTest, DeadZoneRangeAxisOptionsAndSnapping) {
    struct Case {
        const char* what;
        float deadZone, handleRange;
        AxisOptions axes;
        bool snapX, snapY;
        Vec2 offset;
        float h, v;
    };
    // The dead zone compares the length: {10, 10} is about 0.14, under 0.2, and reads zero, while
    // {30, 0} stays 0.3 without being rescaled. A handle range of 0.5 reaches full deflection at
    // 50 px, so 25 px reads 0.5. With both axes snapped, a mostly sideways drag drops the vertical
    // part; with one axis only the sign counts, so {-20, 70} reads -1.
    const Case cases[] = {
        {"inside the dead zone", 0.2f, 1, AxisOptions::Both, false, false, {10, 10}, 0, 0},
        {"past the dead zone", 0.2f, 1, AxisOptions::Both, false, false, {30, 0}, 0.3f, 0},
        {"half the handle range", 0, 0.5f, AxisOptions::Both, false, false, {25, 0}, 0.5f, 0},
        {"horizontal only", 0, 1, AxisOptions::Horizontal, false, false, {50, 50}, 0.5f, 0},
        {"vertical only", 0, 1, AxisOptions::Vertical, false, false, {50, -50}, 0, -0.5f},
        {"snap, mostly sideways", 0, 1, AxisOptions::Both, true, true, {50, 10}, 1, 0},
        {"snap, diagonal", 0, 1, AxisOptions::Both, true, true, {-40, 40}, -1, 1},
        {"snap, mostly up", 0, 1, AxisOptions::Both, true, true, {5, 60}, 0, 1},
        {"snap one axis", 0, 1, AxisOptions::Horizontal, true, false, {-20, 70}, -1, 0},
    };
    for (const Case& c : cases) {
        stick->deadZone = c.deadZone;
        stick->handleRange = c.handleRange;
        stick->axisOptions = c.axes;
        stick->snapX = c.snapX;
        stick->snapY = c.snapY;
        // The value is checked after the press frame alone, so a press off the centre must count
        // without any movement.
        Press(centre + c.offset);
        EXPECT_NEAR(stick->Horizontal(), c.h, 1e-5f) << c.what;
        EXPECT_NEAR(stick->Vertical(), c.v, 1e-5f) << c.what;
        Release(centre + c.offset);
        EXPECT_EQ(stick->Direction(), Vec2(0, 0)) << c.what;
    }
}

TEST_F(JoystickTest, FloatingAppearsWhereTheFingerGoesDown) {
    stick->mode = JoystickMode::Floating;
    // Hidden by hand, so that only the press can account for the background being active below.
    Obj("Background").SetActive(false);
    Vec2 down = centre + Vec2(150, 100);  // inside the area, off the background
    Press(down);
    EXPECT_TRUE(Obj("Background").activeSelf());
    Vec2 bg = Obj("Background").GetComponent<UIRect>()->screenRect().center();
    EXPECT_NEAR(bg.x, down.x, 1e-3f);
    EXPECT_NEAR(bg.y, down.y, 1e-3f);
    // The background has moved under the finger, so the offset is zero although the press was far
    // from the old centre.
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));
    Hold(down + Vec2(0, 50));
    // 50 px over the 100 px radius, measured from the new centre. From the old one the offset
    // would be {150, 150} and read about 0.71.
    EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-5f);
    Release(down + Vec2(0, 50));
    EXPECT_FALSE(Obj("Background").activeSelf());
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));

    // Outside its area nothing happens.
    Press({50, 1800});
    // The area spans x 240 to 840 and y 160 to 760, so this press misses it.
    EXPECT_FALSE(stick->isHeld());
    Release({50, 1800});
}

TEST_F(JoystickTest, DisablingOrHidingWhileHeldReadsZero) {
    Press(centre + Vec2(80, 0));
    EXPECT_NEAR(stick->Horizontal(), 0.8f, 1e-5f);
    Obj("Joystick").SetActive(false);
    // Read with no frame in between: hiding the object has to take effect on the value at once.
    EXPECT_EQ(stick->Horizontal(), 0.f);
    // The finger is still down and moving; a hidden joystick must not pick the drag up again.
    Hold(centre + Vec2(90, 0));
    EXPECT_EQ(stick->Horizontal(), 0.f);
    Release(centre);
    Obj("Joystick").SetActive(true);
    // A fresh press after showing it again must work, so the interrupted drag may leave no state
    // that blocks it.
    Press(centre + Vec2(-100, 0));
    EXPECT_NEAR(stick->Horizontal(), -1.f, 1e-5f);
    // The same rule for switching off the component alone while its object stays active.
    stick->SetEnabled(false);
    EXPECT_EQ(stick->Horizontal(), 0.f);
    Release(centre);
}
