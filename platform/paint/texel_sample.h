// Bilinear samples of a texture taken at the texel centres of another
// resolution, the way painting and copying need them: the same value as
// ToRgba8(source.Sample({(x + 0.5) / W, (y + 0.5) / H})), bit for bit, at a
// fraction of the cost (no integer division, no library rounding).
#pragma once

#include <cmath>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace eng {

namespace texel_sample_detail {
struct Inv255 {
    float v[256];
    constexpr Inv255() : v() {
        for (int i = 0; i < 256; ++i) v[i] = static_cast<float>(i) / 255.f;
    }
};
inline constexpr Inv255 kInv255{};

inline int Wrap(int i, int n) {
    if (i >= 0 && i < n) return i;
    return ((i % n) + n) % n;
}

// lround(Clamp01(v) * 255): the product is at most 255, so adding a half in
// double is exact and truncation rounds half away from zero like lround.
inline uint8_t Quantise(float v) {
    return static_cast<uint8_t>(static_cast<int>(static_cast<double>(Clamp01(v) * 255.f) + 0.5));
}
}  // namespace texel_sample_detail

inline Rgba8 SampleAtTexelCentre(const Texture2D& src, int x, int y, int W, int H) {
    using namespace texel_sample_detail;
    const int sw = src.width(), sh = src.height();
    const float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
    const float fx = u * sw - 0.5f, fy = v * sh - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    const int xa = Wrap(x0, sw), xb = Wrap(x0 + 1, sw);
    const Rgba8* row0 = src.data() + static_cast<size_t>(Wrap(y0, sh)) * sw;
    const Rgba8* row1 = src.data() + static_cast<size_t>(Wrap(y0 + 1, sh)) * sw;
    const Rgba8 p00 = row0[xa], p10 = row0[xb], p01 = row1[xa], p11 = row1[xb];
    auto channel = [&](uint8_t c00, uint8_t c10, uint8_t c01, uint8_t c11) {
        const float a0 = kInv255.v[c00], b0 = kInv255.v[c10], a1 = kInv255.v[c01], b1 = kInv255.v[c11];
        const float m0 = a0 + (b0 - a0) * tx, m1 = a1 + (b1 - a1) * tx;
        return Quantise(m0 + (m1 - m0) * ty);
    };
    return {channel(p00.r, p10.r, p01.r, p11.r), channel(p00.g, p10.g, p01.g, p11.g),
            channel(p00.b, p10.b, p01.b, p11.b), channel(p00.a, p10.a, p01.a, p11.a)};
}

// Fills all of `dst` with SampleAtTexelCentre(src, x, y, dst size): the
// column and row lookups are worked out once, and four equal neighbours
// give their own value (exactly what the bilinear mix gives).
void ResampleAtTexelCentres(const Texture2D& src, Texture2D& dst);

}  // namespace eng
