// Steers the active cleaning tool (the sponge, later the spray) over the
// weapon and clears the grid cells its ray meets.
//
// Joystick mode (StandardGamePlay, once per frame while the skin-making
// controller wants its tool steered): the tool's target point moves by the
// joystick's axes times `force` per frame (no frame-time factor), kept inside
// the weapon's bounds; the tool is tweened there (duration 0, so it arrives
// at the next tween update) and a ray from the tool along its own up axis
// clears the first "Finish" cell it hits. The clearing that brings the
// phase's count to 0 reports the end of the phase one second later.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/joystick.h"

namespace eng {
class Registry;
}
class SkinMakingGameController;

class GunCleanController : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "GunCleanController";

    // The tool being steered (set by the skin-making controller).
    eng::Ref<eng::GameObject> target;

    // Takes UIManager's joystick and shows it.
    void Start() override;

    // Start steering from `target`'s world x and y.
    void SetupCurrentPosTarget(eng::Transform& target);
    // One frame of joystick steering and cell clearing.
    void StandardGamePlay(SkinMakingGameController& skinMakingGameController);
    // One frame of pointer steering (the tool follows the finger) and cell clearing.
    void SwipeGamePlay(SkinMakingGameController& skinMakingGameController);

    // True when StandardGamePlay moved the tool in this frame or the one before
    // (the feedback effects follow it).
    bool steering() const;

private:
    friend void RegisterGunCleaningComponents(eng::Registry& r);
    eng::Routine EndStatus(eng::Ref<SkinMakingGameController> skinMakingGameController);
    eng::Vec3 GetMouseAsWorldPoint() const;
    void ClearCell(SkinMakingGameController& skinMakingGameController);
    bool ClampToBounds(const SkinMakingGameController& c, float& x, float& y) const;

    uint32_t mask = 0;               // layers the tool's ray considers
    float mZCoord = 0;               // screen depth of the tool for the swipe mode; 0 = not measured
    eng::Ref<eng::VirtualJoystick> joyStick;
    float currentX = 0;
    float currentY = 0;
    eng::Vec3 force{0, 0, 0};        // per-frame gain: x for the horizontal axis, y for the vertical

    int steered_frame_ = -10;
    bool warned_no_joystick_ = false;
};
