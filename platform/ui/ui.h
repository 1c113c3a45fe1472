// The UI system: pointer handling, hit tests and the draw list.
//
// Per frame, the first active Canvas to run Update calls Ui::Step (frame
// step 5, so clicks and joystick axes are fresh for the game's Update,
// LateUpdate and the next frame's FixedUpdate). Step reads the primary
// pointer (the raw InputSystem state by default, captured presses included)
// and never changes it.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/canvas.h"

namespace eng {

class Scene;
class GameObject;
class Button;
class Text;
class Texture2D;
class VirtualJoystick;

struct PointerState {
    bool held = false;      // true in the press frame, false in the release frame
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
    Vec2 position{0, 0};    // pixels, bottom-left origin
};

// One thing to draw, in draw order (back to front). Pointers are valid until
// the scene changes; do not keep them across frames.
struct UiDrawItem {
    enum class Kind { Image, Text, JoystickBackground, JoystickHandle };
    Kind kind = Kind::Image;
    Rect rect;                    // pixels; an Image's is already cut to its fill
    Vec4 uv{0, 0, 1, 1};          // texture coordinates (uMin, vMin, uMax, vMax)
    Color color;                  // final colour (pressed tint applied)
    const Texture2D* texture = nullptr;
    const Text* text = nullptr;   // Kind::Text: string, alignment, bold
    float fontPixels = 0;         // Kind::Text: line height in pixels
    int sortOrder = 0;            // of the canvas
    const GameObject* object = nullptr;
};

class Ui {
public:
    // Handles the pointer for every canvas of `scene`: a press goes to the
    // topmost raycast target under it, then up to its nearest Button or
    // VirtualJoystick (if any; otherwise the press is blocked for the UI).
    // A button clicks when the press is released over it.
    static void Step(Scene& scene);

    // Where the pointer comes from (tests, bots); nullptr = eng::Input.
    static void SetPointerSource(std::function<PointerState()> source);
    static PointerState ReadPointer();

    // Whether a ModalPanel is shown in `scene` (see widgets.h).
    static bool ModalShown(const Scene& scene);
    // Whether a press at `screen` belongs to the UI alone: a modal panel is
    // shown, or the press lands on a Button with capturesPress. The runtime
    // asks at frame step 0 and captures such presses (InputSystem::CapturePointer).
    static bool CapturesPress(const Scene& scene, const Vec2& screen);

    // The usable Button a press at `screen` would reach in the current scene, or nullptr.
    static Button* Hit(const Vec2& screen);
    // The object of the topmost raycast target at `screen`, or nullptr.
    static GameObject* HitObject(const Vec2& screen);
    // Screen rectangle of the first active UI object with this name in the
    // current scene (canvas order, then hierarchy order).
    static std::optional<Rect> FindRect(std::string_view name);
    static Rect ScreenRect(const UIRect& r) { return r.screenRect(); }

    // Every visible widget of `scene`, canvases in sort order, each canvas
    // depth-first (children above parents, later siblings above earlier),
    // then the shown modal panels above it all. Hit tests use the same order.
    static void BuildDrawList(const Scene& scene, std::vector<UiDrawItem>& out);
};

}  // namespace eng
