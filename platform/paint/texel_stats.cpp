/*
 * Measures how much of a texture matches a wanted colour, as a fraction of the texels counted. For
 * a paintable, one shared loop visits the surface texels and asks a callback for the colour
 * expected at each, which is either fixed or sampled from a second texture. A plain texture has no
 * surface map, so its texels are all compared directly.
 */
#include "platform/paint/texel_stats.h"

#include <cmath>
#include <cstdlib>

namespace eng {

namespace {
bool Near(Rgba8 p, Rgba8 q, int tol) {
    return std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol && std::abs(p.b - q.b) <= tol &&
           std::abs(p.a - q.a) <= tol;
}
// Brings the tolerance to byte steps: 0.08 * 255 = 20.4, so channels may differ by 20.
int Tol255(float tolerance) { return static_cast<int>(std::lround(Clamp01(tolerance) * 255.f)); }

template <class TargetFn>
float ShareOfSurface(const PaintableTexture& paintable, float tolerance, TargetFn&& target) {
    const Texture2D* tex = paintable.texture().get();
    const TexelMap& map = paintable.texelMap();
    if (!tex || map.surfaceCount() == 0) return 0.f;
    const int tol = Tol255(tolerance);
    const Rgba8* px = tex->data();
    long near = 0;
    for (const auto& t : map.texels()) {
        if (!TexelMap::IsSurface(t)) continue;
        // The map's index also carries other bits; they must be masked off before it can address a
        // pixel.
        const uint32_t idx = t.index & TexelMap::kIndexMask;
        if (Near(px[idx], target(idx), tol)) ++near;
    }
    return static_cast<float>(near) / static_cast<float>(map.surfaceCount());
}
}  // namespace

float ShareNearColor(const PaintableTexture& paintable, const Color& color, float tolerance) {
    const Rgba8 c = ToRgba8(color);
    return ShareOfSurface(paintable, tolerance, [&](uint32_t) { return c; });
}

float ShareNearTexture(const PaintableTexture& paintable, const Texture2D& texture, const Color& color,
                       float tolerance) {
    const Texture2D* tex = paintable.texture().get();
    // The size is needed to build the callback, so the null test cannot be left to ShareOfSurface.
    if (!tex) return 0.f;
    const int W = tex->width(), H = tex->height();
    return ShareOfSurface(paintable, tolerance, [&](uint32_t idx) {
        // Row-major index to column and row: with W = 4, index 6 is x = 2, y = 1, sampled at u =
        // 2.5 / 4.
        const int x = static_cast<int>(idx % W), y = static_cast<int>(idx / W);
        return ToRgba8(texture.Sample({(x + 0.5f) / W, (y + 0.5f) / H}) * color);
    });
}

float ShareNearColor(const Texture2D& texture, const Color& color, float tolerance) {
    const Rgba8 c = ToRgba8(color);
    const int tol = Tol255(tolerance);
    const size_t n = static_cast<size_t>(texture.width()) * texture.height();
    long near = 0;
    for (size_t i = 0; i < n; ++i)
        if (Near(texture.data()[i], c, tol)) ++near;
    return static_cast<float>(near) / static_cast<float>(n);
}

}  // namespace eng
