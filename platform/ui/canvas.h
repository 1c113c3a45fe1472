// Screen-space UI: canvases and rectangle layout.
//
// Screen rectangles are pixels with the origin at the bottom-left, like the
// pointer. A Canvas covers the whole screen and measures its content in
// canvas units: its reference resolution (portrait 1080x1920 by default)
// scaled to the screen, so at 540x960 one unit is half a pixel.
//
// How a UIRect's screen rectangle is computed (Ui::ScreenRect does it):
//   parent = the nearest ancestor with a UIRect (objects without one pass
//            their parent's rectangle through), or the canvas (full screen);
//   u      = pixels per unit inherited from the parent (canvas scale factor
//            times the local scales of the UIRect ancestors);
//   aMin   = parent.min + anchorMin * parent.size     (anchors are 0..1 of
//   aMax   = parent.min + anchorMax * parent.size      the parent rectangle)
//   size   = (aMax - aMin) + sizeDelta * u
//   pivotP = aMin + (aMax - aMin) * pivot + anchoredPosition * u
//   size  *= localScale.xy (and a pressed button's pressedScale, drawing only)
//   rect   = { min = pivotP - size * pivot, size }; children use u * localScale.
// anchoredPosition is the object's local position (x, y), so position
// tweens (LocalMoveTo, LocalMoveX...) move UI elements. Rotation is ignored.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {

struct Rect {
    Vec2 min{0, 0};
    Vec2 size{0, 0};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    bool Contains(const Vec2& p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool operator==(const Rect&) const = default;
};

// A screen overlay. Higher sortOrder draws later (on top) and is hit first;
// on a tie the later-created canvas is on top. A canvas inside another one
// starts a new full-screen root with its own sort order.
class Canvas : public Component {
public:
    static constexpr const char* kRefTypeName = "Canvas";

    Vec2 referenceResolution{1080, 1920};
    // 0 scales by width, 1 by height, between: a geometric blend of both.
    float match = 0.5f;
    int sortOrder = 0;

    // Pixels per canvas unit for the current eng::Screen size.
    float scaleFactor() const;
    Rect screenRect() const;

    // Processes the pointer for the whole UI once per frame (from the first
    // canvas to update): buttons and joysticks. See Ui::Step.
    void Update() override;
};

class UIRect : public Component {
public:
    static constexpr const char* kRefTypeName = "UIRect";

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};  // canvas units

    Vec2 anchoredPosition() const;  // canvas units (the local position's x, y)
    void SetAnchoredPosition(const Vec2& p);

    // Screen rectangle now (see the top of this file).
    Rect screenRect() const;
    // Moves anchoredPosition so the rectangle's centre lands on `screen` (pixels).
    void SetScreenCenter(const Vec2& screen);
    // The canvas this rectangle lays out in (nearest ancestor-or-self), or nullptr.
    Canvas* canvas() const;
};

}  // namespace eng
