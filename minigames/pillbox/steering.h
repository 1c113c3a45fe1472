// The pill-box level's joystick steering: the stick over the table and the
// pill boxes under the compartments' outlets.
//
// Both set their rigid body's velocity every physics step to
//   joystick axis * step time * mouseSensivity,
// so mouseSensivity is a speed per unit of deflection divided by the step
// (150 gives 3 units/s at full deflection with 0.02 s steps).
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/ui/joystick.h"
#include "minigames/pillbox/register.h"

class BulletEvents;

// World X range the stick's position is held in, every physics step.
inline constexpr float kStickMinX = -2.38f;
inline constexpr float kStickMaxX = 0.51f;
// The stick's turn about its local vertical axis while steered (degrees).
inline constexpr float kStickTurn = 7.25f;
// Name of the outlet plugs a box docks on.
inline constexpr const char* kAvoiderName = "Avoider";

// Moves the stick in the world's X-Z plane while the pointer is held.
// The press that starts the level (one that began while the frame's start
// panel was up) is not a touch of the stick: it neither removes the
// tutorial nor steers, so the tutorial stays until the first real push.
class CubukControlller : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "CubukControlller";

    eng::Ref<eng::VirtualJoystick> virtualStick;  // set in the scene
    eng::Ref<eng::GameObject> TutorialText;       // destroyed at the first touch
    float mouseSensivity = 0;                     // set in the scene

    void FixedUpdate() override;

    float velocityX() const { return posX; }
    float velocityZ() const { return posZ; }

private:
    friend void ::RegisterPillboxComponents(eng::Registry&);
    eng::Vec3 ProcessedMouseControl{0, 0, 0};  // unused
    float posX = 0;  // X velocity set at the last held step
    float posZ = 0;  // Z velocity set at the last held step
    bool reported_ = false;       // missing joystick reported
    bool reported_body_ = false;  // missing rigid body reported
    bool was_held_ = false;       // pointer held at the last step
    bool start_press_ = false;    // the current press began on the start panel

    bool PlayerHolds();
};

// Moves a pill box in the world's X-Y plane while enabled; docks it at the
// first touch of an "Avoider" (whether or not the steering is on): the box
// jumps to its docking point and stops, and the plug stops blocking pieces.
class DrugBoxControler : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "DrugBoxControler";

    eng::Ref<::BulletEvents> BulletEvents;            // set in the scene
    eng::Ref<eng::Transform> BulletBoxTransform;      // docking point
    eng::Ref<eng::VirtualJoystick> VirtualStick;      // set in the scene
    float mouseSensivity = 0;                         // set in the scene

    void FixedUpdate() override;
    void OnTriggerEnter(eng::Collider& other) override;

    // Docked once; later touches of a plug leave the box where the
    // sequence puts it (it is lifted past the outlets in the closing show).
    bool docked() const { return docked_; }
    float velocityX() const { return posX; }
    float velocityY() const { return posY; }

private:
    friend void ::RegisterPillboxComponents(eng::Registry&);
    eng::Vec3 ProcessedMouseControl{0, 0, 0};  // unused
    float posY = 0;
    float posX = 0;
    bool docked_ = false;
    bool reported_ = false;
    bool reported_body_ = false;
};
