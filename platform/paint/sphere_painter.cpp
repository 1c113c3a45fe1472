/*
 * Builds a stroke from the component's settings and current world position, and hands it to each
 * active paintable, once per LateUpdate or on a direct call.
 */
#include "platform/paint/sphere_painter.h"

#include "platform/core/transform.h"
#include "platform/paint/paintable_texture.h"

namespace eng {

void SpherePainter::LateUpdate() { PaintNow(); }

void SpherePainter::SetBlendReplaceCustom(const Color& color, std::shared_ptr<Texture2D> texture,
                                          const Vec4& channelMask) {
    blend = PaintBlend::ReplaceCustom(color, std::move(texture), channelMask);
}

PaintStroke SpherePainter::stroke() const {
    PaintStroke s;
    s.center = transform().position();
    s.radius = radius;
    s.hardness = hardness;
    s.opacity = opacity;
    s.blend = blend;
    return s;
}

int SpherePainter::PaintNow() {
    // Reset before the early return, so a skipped stroke leaves lastChanged() at 0, not the
    // previous total.
    last_changed_ = 0;
    if (radius <= 0 || opacity <= 0) return 0;
    const PaintStroke s = stroke();
    for (PaintableTexture* p : PaintableTexture::Active()) last_changed_ += p->Paint(s);
    return last_changed_;
}

}  // namespace eng
