// Paints a sphere onto every paintable texture it meets, once per frame.
//
// Runs in LateUpdate: after tweens and animation have placed its object for
// the frame and just before rendering, so what is drawn matches where the
// painter is. Paints while its object is active and the component enabled.
// The sphere is centred on the object's world position; `radius` is in world
// units and does not follow the object's scale.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/paint/paint_blend.h"

namespace eng {

class SpherePainter : public Component {
public:
    static constexpr const char* kRefTypeName = "SpherePainter";

    float radius = 0.1f;    // world units
    float hardness = 0.5f;  // 0..1, see PaintStroke
    float opacity = 1.f;    // 0..1
    PaintBlend blend;

    void LateUpdate() override;

    // Sets the "replace with custom colour and texture" mode.
    void SetBlendReplaceCustom(const Color& color, std::shared_ptr<Texture2D> texture,
                               const Vec4& channelMask = {1, 1, 1, 1});
    // The stroke this painter makes from where it is now.
    PaintStroke stroke() const;
    // Paints one stroke now; returns the texels changed over all paintables.
    int PaintNow();
    // Texels changed by the latest stroke.
    int lastChanged() const { return last_changed_; }

private:
    int last_changed_ = 0;
};

}  // namespace eng
