#include "platform/paint/texel_sample.h"

#include <vector>

namespace eng {

void ResampleAtTexelCentres(const Texture2D& src, Texture2D& dst) {
    using namespace texel_sample_detail;
    const int W = dst.width(), H = dst.height(), sw = src.width(), sh = src.height();
    std::vector<int> xa(W), xb(W);
    std::vector<float> txs(W);
    for (int x = 0; x < W; ++x) {
        const float fx = (x + 0.5f) / W * sw - 0.5f;
        const int x0 = static_cast<int>(std::floor(fx));
        txs[x] = fx - x0;
        xa[x] = Wrap(x0, sw);
        xb[x] = Wrap(x0 + 1, sw);
    }
    Rgba8* out = dst.data();
    for (int y = 0; y < H; ++y) {
        const float fy = (y + 0.5f) / H * sh - 0.5f;
        const int y0 = static_cast<int>(std::floor(fy));
        const float ty = fy - y0;
        const Rgba8* row0 = src.data() + static_cast<size_t>(Wrap(y0, sh)) * sw;
        const Rgba8* row1 = src.data() + static_cast<size_t>(Wrap(y0 + 1, sh)) * sw;
        for (int x = 0; x < W; ++x, ++out) {
            const Rgba8 p00 = row0[xa[x]], p10 = row0[xb[x]], p01 = row1[xa[x]], p11 = row1[xb[x]];
            if (p00 == p10 && p00 == p01 && p00 == p11) {
                *out = p00;
                continue;
            }
            const float tx = txs[x];
            auto channel = [&](uint8_t c00, uint8_t c10, uint8_t c01, uint8_t c11) {
                const float a0 = kInv255.v[c00], b0 = kInv255.v[c10], a1 = kInv255.v[c01], b1 = kInv255.v[c11];
                const float m0 = a0 + (b0 - a0) * tx, m1 = a1 + (b1 - a1) * tx;
                return Quantise(m0 + (m1 - m0) * ty);
            };
            *out = {channel(p00.r, p10.r, p01.r, p11.r), channel(p00.g, p10.g, p01.g, p11.g),
                    channel(p00.b, p10.b, p01.b, p11.b), channel(p00.a, p10.a, p01.a, p11.a)};
        }
    }
}

}  // namespace eng
