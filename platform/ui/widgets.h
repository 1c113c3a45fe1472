// UI widgets: images, texts, buttons, and text in world space.
//
// Widgets draw inside the rectangle of their object's UIRect (or, without
// one, the rectangle their parent passes down). Panels are plain objects:
// deactivate one and nothing under it draws or takes presses; a panel with a
// ModalPanel draws above the rest and keeps presses from the level.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/render/texture.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"

namespace eng {

enum class FillMethod { Horizontal, Vertical };
enum class FillOrigin { Start, End };  // Start = left / bottom; End = right / top
enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A coloured, optionally textured rectangle, filled to fillAmount (1 = all).
class Image : public Component, public ColorTarget {
public:
    static constexpr const char* kRefTypeName = "Image";

    Color color = Color::White();
    std::shared_ptr<Texture2D> texture;  // null: plain colour
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Start;
    // Takes presses (and blocks buttons below it); a press reaches the
    // nearest Button or joystick on it or its ancestors.
    bool raycastTarget = true;

    float fillAmount() const { return fill_; }
    // Clamped to 0..1 (NaN reads as 0), so read-add-write loops stay in range.
    void SetFillAmount(float v);

    // The visible part of `rect` and its texture coordinates (uMin, vMin, uMax, vMax).
    Rect FilledRect(const Rect& rect, Vec4* uv = nullptr) const;

    Color tweenColor() const override { return color; }
    void SetTweenColor(const Color& c) override { color = c; }

private:
    float fill_ = 1.f;
};

// A line (or lines, split at '\n') of text in the rectangle.
class Text : public Component, public ColorTarget {
public:
    static constexpr const char* kRefTypeName = "Text";

    std::string text;
    Color color{0.2f, 0.2f, 0.2f, 1};
    float fontSize = 48.f;  // canvas units (line height)
    TextAlign alignment = TextAlign::MiddleCenter;
    bool bold = false;
    bool raycastTarget = false;

    void SetText(std::string s) { text = std::move(s); }
    Color tweenColor() const override { return color; }
    void SetTweenColor(const Color& c) override { color = c; }
};

// A press that starts on the button and is released over it clicks it:
// onClick's bound calls run in order, then the code listeners. While held
// over it, it shows its pressed look: the Image on the same object is tinted
// by pressedTint and the button's rectangle (with its children) is drawn
// scaled by pressedScale about its pivot. The pointer stays readable by game
// code: the UI never swallows it.
class Button : public Component {
public:
    static constexpr const char* kRefTypeName = "Button";

    std::vector<BoundCall> onClick;
    bool interactable = true;
    // A press that starts on this button belongs to the UI: the level's
    // pointer reads and the pointer events over colliders do not see it
    // (a "Store" button over the play view). Off: the press is also the
    // game's (a "Tap to play" button whose tap starts the level).
    bool capturesPress = false;
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};
    float pressedScale = 0.95f;

    // Code listeners, run after the bound calls; they live as long as the button.
    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }

    // What a release over it does (also for tests and bots).
    void Click();
    bool isPressed() const { return pressed_; }
    int clickCount() const { return clicks_; }
    // Interactable, enabled and on an active object.
    bool usable() const { return interactable && isActiveAndEnabled() && !destroying(); }

    void OnDisable() override { pressed_ = false; }

private:
    friend class Ui;
    std::vector<std::function<void()>> listeners_;
    bool pressed_ = false;
    int clicks_ = 0;
};

// Marks a panel shown above the play view (a store, a result panel). While
// its object is active and the component enabled:
//   - the panel and everything under it draw above all other UI, of every
//     canvas, and are hit first (modal panels among themselves keep canvas
//     order, then hierarchy order);
//   - no joystick takes a press (a held one lets go), and joysticks draw
//     dimmed;
//   - every press that starts is the UI's (InputSystem::CapturePointer): the
//     level's pointer reads and the pointer events over colliders never see
//     it, wherever it lands, so a tap beside a compact panel does not play
//     on under it.
// Buttons on the panel work as usual. No fields.
class ModalPanel : public Component {
public:
    static constexpr const char* kRefTypeName = "ModalPanel";
    ModalPanel();
    ~ModalPanel() override;
    ModalPanel(const ModalPanel&) = delete;
    ModalPanel& operator=(const ModalPanel&) = delete;
    // Every live ModalPanel of every scene (a handful), so asking whether one
    // is shown costs nothing per frame.
    static const std::vector<ModalPanel*>& All();
};

// Text standing in the world at its object's pose, facing along the
// object's -Z (towards a camera looking down +Z), `size` world units high
// per line.
class Text3D : public Component, public ColorTarget {
public:
    static constexpr const char* kRefTypeName = "Text3D";

    std::string text;
    Color color = Color::White();
    float size = 0.5f;
    TextAlign alignment = TextAlign::MiddleCenter;
    bool bold = false;

    void SetText(std::string s) { text = std::move(s); }
    Color tweenColor() const override { return color; }
    void SetTweenColor(const Color& c) override { color = c; }
};

}  // namespace eng
