// Bilinear samples of a texture taken at the texel centres of another
// resolution, the way painting and copying need them: the same value as
// ToRgba8(source.Sample({(x + 0.5) / W, (y + 0.5) / H})), bit for bit, at a
// fraction of the cost (no integer division, no library rounding).
#pragma once

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The bilinear mix of four texels in Texture2D::Sample's arithmetic (each
// channel v / 255 as a float, mixed along x by tx, then along y by ty), and
// ToRgba8's rounding. With SSE2 the four channels go side by side; every
// lane does the very same IEEE operations as the scalar code.
inline Rgba8 Bilerp(Rgba8 p00, Rgba8 p10, Rgba8 p01, Rgba8 p11, float tx, float ty) {
#if defined(__SSE2__)
    auto load = [](Rgba8 p) {
        uint32_t v;
        std::memcpy(&v, &p, 4);
        const __m128i zero = _mm_setzero_si128();
        const __m128i w = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), zero), zero);
        return _mm_div_ps(_mm_cvtepi32_ps(w), _mm_set1_ps(255.f));
    };
    const __m128 a0 = load(p00), b0 = load(p10), a1 = load(p01), b1 = load(p11);
    const __m128 vtx = _mm_set1_ps(tx), vty = _mm_set1_ps(ty);
    const __m128 m0 = _mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(b0, a0), vtx));
    const __m128 m1 = _mm_add_ps(a1, _mm_mul_ps(_mm_sub_ps(b1, a1), vtx));
    __m128 v = _mm_add_ps(m0, _mm_mul_ps(_mm_sub_ps(m1, m0), vty));
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.f));
    v = _mm_mul_ps(v, _mm_set1_ps(255.f));
    const __m128d half = _mm_set1_pd(0.5);
    const __m128i lo = _mm_cvttpd_epi32(_mm_add_pd(_mm_cvtps_pd(v), half));
    const __m128i hi = _mm_cvttpd_epi32(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), half));
    alignas(16) int32_t q[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(q), lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(q + 4), hi);
    return {static_cast<uint8_t>(q[0]), static_cast<uint8_t>(q[1]), static_cast<uint8_t>(q[4]), static_cast<uint8_t>(q[5])};
#else
    using namespace texel_sample_detail;
    auto channel = [&](uint8_t c00, uint8_t c10, uint8_t c01, uint8_t c11) {
        const float a0 = kInv255.v[c00], b0 = kInv255.v[c10], a1 = kInv255.v[c01], b1 = kInv255.v[c11];
        const float m0 = a0 + (b0 - a0) * tx, m1 = a1 + (b1 - a1) * tx;
        return Quantise(m0 + (m1 - m0) * ty);
    };
    return {channel(p00.r, p10.r, p01.r, p11.r), channel(p00.g, p10.g, p01.g, p11.g),
            channel(p00.b, p10.b, p01.b, p11.b), channel(p00.a, p10.a, p01.a, p11.a)};
#endif
}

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
    return Bilerp(row0[xa], row0[xb], row1[xa], row1[xb], tx, ty);
}

// Fills all of `dst` with SampleAtTexelCentre(src, x, y, dst size): the
// column and row lookups are worked out once, and four equal neighbours
// give their own value (exactly what the bilinear mix gives).
void ResampleAtTexelCentres(const Texture2D& src, Texture2D& dst);

}  // namespace eng
