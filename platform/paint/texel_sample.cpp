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
            *out = Bilerp(p00, p10, p01, p11, txs[x], ty);
        }
    }
}

}  // namespace eng
