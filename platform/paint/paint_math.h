// The 8-bit arithmetic of a paint step, shared by the stroke loop and its tests.
#pragma once

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/render/texture.h"

namespace eng::paint_math {

inline uint32_t Pack(Rgba8 p) {
    uint32_t v;
    std::memcpy(&v, &p, 4);
    return v;
}

// One channel moved towards its target by weight w (0..256): rounds away
// from `from`, so it never stalls short of the target while w > 0, and never
// overshoots.
inline uint8_t Towards(uint8_t from, uint8_t to, int w) {
    const int diff = static_cast<int>(to) - static_cast<int>(from);
    return static_cast<uint8_t>(from + ((diff * w + (diff > 0 ? 255 : 0)) >> 8));
}

// Towards on all four channels with one weight. With SSE2 the channels go
// side by side: each lane pairs (diff, bias) with (w, 1), so one multiply-add
// gives diff * w + bias exactly as the scalar code does.
inline Rgba8 Towards4(Rgba8 from, Rgba8 to, int w) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i f = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(Pack(from))), zero);
    const __m128i t = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(Pack(to))), zero);
    const __m128i diff = _mm_sub_epi16(t, f);
    const __m128i bias = _mm_and_si128(_mm_cmpgt_epi16(diff, zero), _mm_set1_epi16(255));
    const __m128i prod = _mm_madd_epi16(_mm_unpacklo_epi16(diff, bias), _mm_set1_epi32((1 << 16) | w));
    const __m128i now = _mm_add_epi32(_mm_srai_epi32(prod, 8), _mm_unpacklo_epi16(f, zero));
    const __m128i b16 = _mm_packs_epi32(now, now);
    const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(b16, b16)));
    Rgba8 out;
    std::memcpy(static_cast<void*>(&out), &v, 4);
    return out;
#else
    return {Towards(from.r, to.r, w), Towards(from.g, to.g, w), Towards(from.b, to.b, w), Towards(from.a, to.a, w)};
#endif
}


}  // namespace eng::paint_math
