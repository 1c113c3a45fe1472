// The on-screen joystick: two axes in -1..1 from the primary pointer.
//
// Put it on a UI object whose UIRect is the touch area, with a `background`
// (a UIRect, usually with an Image) and a `handle` inside it. A press inside
// the area takes the joystick (Fixed: the background stays put; Floating:
// the background jumps to where the finger went down, and is hidden, by
// deactivating its object, while nobody holds it). While held:
//   d = (pointer - background centre) / (radius * handleRange),
//   radius = half the background's smaller side in pixels (the area's when
//   there is no background); axisOptions zero the other axis; when |d| is
//   below deadZone both axes read 0, above 1 d is normalised; snapping then
//   turns an axis into -1, 0 or 1 by the direction's angle (an axis reads 0
//   within 22.5 degrees of the other axis). The handle is placed at
//   centre + d * radius * handleRange (before snapping).
// Released (or disabled, or deactivated): both axes 0, handle centred.
// The press also stays a normal pointer press for game code.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/canvas.h"

namespace eng {

enum class JoystickMode { Fixed, Floating };
enum class AxisOptions { Both, Horizontal, Vertical };

class VirtualJoystick : public Component {
public:
    static constexpr const char* kRefTypeName = "VirtualJoystick";

    JoystickMode mode = JoystickMode::Fixed;
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;
    bool snapY = false;
    float deadZone = 0.f;     // 0..1 of the handle's travel
    float handleRange = 1.f;  // handle travel in background radii
    bool feedAxes = false;    // while held, also drives the "Horizontal" and "Vertical" input axes
    Ref<UIRect> background;
    Ref<UIRect> handle;

    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    Vec2 Direction() const { return input_; }
    bool isHeld() const { return held_; }

    // State for the renderer, in pixels (bottom-left origin), valid this frame.
    Vec2 backgroundCenter() const { return center_; }
    float radius() const { return radius_; }
    Vec2 handleCenter() const { return center_ + raw_ * radius_ * handleRange; }

    // Driven by Ui::Step; tests may call them directly.
    void PointerDown(const Vec2& screen);
    void PointerDrag(const Vec2& screen);
    void PointerUp();

    // Centres the handle; a floating joystick hides its background until pressed.
    void Start() override;
    void OnDisable() override { PointerUp(); }

private:
    void Measure();
    void Place();
    Vec2 input_{0, 0};  // the axes
    Vec2 raw_{0, 0};    // before snapping (handle offset in radii)
    Vec2 center_{0, 0};
    float radius_ = 0;
    bool held_ = false;
};

}  // namespace eng
