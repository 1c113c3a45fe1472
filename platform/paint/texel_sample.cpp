/*
 * Resamples a whole texture to the size of another with a bilinear mix that wraps round at the
 * edges. The source columns and weights for the output columns are worked out first, since they
 * are the same for every row; the output is then written row by row through one advancing pointer.
 * The SSE2 build keeps two source rows already mixed along x and mixes them along y, while the
 * scalar build mixes four texels for each pixel. The size is read from `dst`, so it must be set
 * beforehand.
 */
#include "platform/paint/texel_sample.h"

#include <vector>

namespace eng {

namespace {
using namespace texel_sample_detail;

// For output column x, the mix is source column xa[x] towards xb[x] by tx[x]. Both indices are
// already wrapped, so they can index a source row directly.
struct Columns {
    std::vector<int> xa, xb;
    std::vector<float> tx;
};

Columns ColumnsFor(int W, int sw) {
    Columns c;
    c.xa.resize(W);
    c.xb.resize(W);
    c.tx.resize(W);
    for (int x = 0; x < W; ++x) {
        const float fx = (x + 0.5f) / W * sw - 0.5f;  // the arithmetic of Texture2D::Sample
        // With W = 4 and sw = 2, x = 0 gives fx = -0.25. Floor makes that -1 with weight 0.75, and
        // wrapping gives columns 1 and 0. A plain cast would give 0 and a negative weight.
        const int x0 = static_cast<int>(std::floor(fx));
        c.tx[x] = fx - x0;
        c.xa[x] = Wrap(x0, sw);
        c.xb[x] = Wrap(x0 + 1, sw);
    }
    return c;
}
}  // namespace

#if defined(__SSE2__)
// Sample mixes along x first, then along y: a source row mixed along x for
// every output column is the same for each output row that uses it, so it
// is worked out once (four channels side by side) and kept while in use.
void ResampleAtTexelCentres(const Texture2D& src, Texture2D& dst) {
    const int W = dst.width(), H = dst.height(), sw = src.width(), sh = src.height();
    const Columns cols = ColumnsFor(W, sw);
    struct F4 {
        __m128 v;  // r, g, b, a
    };
    std::vector<F4> mixed[2] = {std::vector<F4>(W), std::vector<F4>(W)};
    // The source row held in each slot. Wrap returns no negative row, so -1 matches nothing before
    // the first fill.
    int mixedRow[2] = {-1, -1};
    auto toFloats = [](Rgba8 p) {
        uint32_t v;
        std::memcpy(&v, &p, 4);
        const __m128i zero = _mm_setzero_si128();
        const __m128i w = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), zero), zero);
        return _mm_div_ps(_mm_cvtepi32_ps(w), _mm_set1_ps(255.f));
    };
    std::vector<F4> rowFloats(sw);
    auto fill = [&](int k, int r) {
        const Rgba8* row = src.data() + static_cast<size_t>(r) * sw;
        // The whole source row is converted first, so a texel read by several output columns is
        // divided only once.
        for (int i = 0; i < sw; ++i) rowFloats[i].v = toFloats(row[i]);
        F4* o = mixed[k].data();
        for (int x = 0; x < W; ++x) {
            const __m128 a = rowFloats[cols.xa[x]].v, b = rowFloats[cols.xb[x]].v;
            o[x].v = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), _mm_set1_ps(cols.tx[x])));
        }
        mixedRow[k] = r;
    };
    auto find = [&](int r) { return mixedRow[0] == r ? 0 : (mixedRow[1] == r ? 1 : -1); };
    Rgba8* out = dst.data();
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.f), s255 = _mm_set1_ps(255.f);
    const __m128d half = _mm_set1_pd(0.5);
    for (int y = 0; y < H; ++y) {
        const float fy = (y + 0.5f) / H * sh - 0.5f;
        const int y0 = static_cast<int>(std::floor(fy));
        const __m128 ty = _mm_set1_ps(fy - y0);
        const int r0 = Wrap(y0, sh), r1 = Wrap(y0 + 1, sh);
        int k0 = find(r0);
        if (k0 < 0) {
            // Going from 2 source rows to 4 output rows, y = 0 needs rows 1 and 0 and fills both
            // slots; the later rows find both there, so two fills serve four rows.
            k0 = find(r1) == 0 ? 1 : 0;  // keep the slot r1 is in
            fill(k0, r0);
        }
        int k1 = find(r1);
        if (k1 < 0) {
            // r0's slot is needed for this output row, so r1 takes the other one.
            k1 = 1 - k0;
            fill(k1, r1);
        }
        const F4* m0 = mixed[k0].data();
        const F4* m1 = mixed[k1].data();
        for (int x = 0; x < W; ++x, ++out) {
            __m128 v = _mm_add_ps(m0[x].v, _mm_mul_ps(_mm_sub_ps(m1[x].v, m0[x].v), ty));
            v = _mm_mul_ps(_mm_min_ps(_mm_max_ps(v, zero), one), s255);
            // The half is added in double, because in float the sum could round up to the next
            // integer before truncation. Each conversion yields two ints, hence the two halves.
            const __m128i lo = _mm_cvttpd_epi32(_mm_add_pd(_mm_cvtps_pd(v), half));
            const __m128i hi = _mm_cvttpd_epi32(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), half));
            // lo holds r, g in its low two ints; hi holds b, a.
            const __m128i both = _mm_unpacklo_epi64(lo, hi);
            // The clamp above keeps the values in 0..255, so neither saturating pack changes them.
            const __m128i b16 = _mm_packs_epi32(both, both);
            const __m128i b8 = _mm_packus_epi16(b16, b16);
            const uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(b8));
            std::memcpy(static_cast<void*>(out), &packed, 4);
        }
    }
}
#else
void ResampleAtTexelCentres(const Texture2D& src, Texture2D& dst) {
    const int W = dst.width(), H = dst.height(), sw = src.width(), sh = src.height();
    const Columns cols = ColumnsFor(W, sw);
    Rgba8* out = dst.data();
    for (int y = 0; y < H; ++y) {
        const float fy = (y + 0.5f) / H * sh - 0.5f;
        const int y0 = static_cast<int>(std::floor(fy));
        const float ty = fy - y0;
        // Wrap turns row -1 into the last row and row sh into the first.
        const Rgba8* row0 = src.data() + static_cast<size_t>(Wrap(y0, sh)) * sw;
        const Rgba8* row1 = src.data() + static_cast<size_t>(Wrap(y0 + 1, sh)) * sw;
        for (int x = 0; x < W; ++x, ++out)
            *out = Bilerp(row0[cols.xa[x]], row0[cols.xb[x]], row1[cols.xa[x]], row1[cols.xb[x]], cols.tx[x], ty);
    }
}
#endif

}  // namespace eng
