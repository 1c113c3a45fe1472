#include "platform/paint/texel_map.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace eng {

namespace {
constexpr int kGridCells = 64;  // cells along the longest axis of the bounds

// One triangle laid out in texel space (texel centres at integer points).
struct TriSetup {
    Vec2 a, b, c;
    float inv = 0;  // 1 / signed area
    uint32_t i0 = 0, i1 = 0, i2 = 0;
};

bool SetUp(const Mesh& mesh, size_t t, float W, float H, TriSetup& s) {
    s.i0 = mesh.indices[t];
    s.i1 = mesh.indices[t + 1];
    s.i2 = mesh.indices[t + 2];
    const size_t n = mesh.positions.size();
    if (s.i0 >= n || s.i1 >= n || s.i2 >= n) return false;
    s.a = mesh.uvs[s.i0] * Vec2(W, H) - 0.5f;
    s.b = mesh.uvs[s.i1] * Vec2(W, H) - 0.5f;
    s.c = mesh.uvs[s.i2] * Vec2(W, H) - 0.5f;
    const float area = (s.b.x - s.a.x) * (s.c.y - s.a.y) - (s.b.y - s.a.y) * (s.c.x - s.a.x);
    if (std::fabs(area) < 1e-12f) return false;
    s.inv = 1.f / area;
    return true;
}

// Barycentric weights of texel centre (px, py); the one formula both the
// coverage test and the position use, so they always agree.
inline void Weights(const TriSetup& s, float px, float py, float& w0, float& w1, float& w2) {
    w0 = ((s.b.x - px) * (s.c.y - py) - (s.b.y - py) * (s.c.x - px)) * s.inv;
    w1 = ((s.c.x - px) * (s.a.y - py) - (s.c.y - py) * (s.a.x - px)) * s.inv;
    w2 = 1.f - w0 - w1;
}

constexpr float kInsideEps = -1e-5f;  // edges included

inline Vec3 PositionAt(const Mesh& mesh, const TriSetup& s, int x, int y) {
    float w0, w1, w2;
    Weights(s, static_cast<float>(x), static_cast<float>(y), w0, w1, w2);
    return mesh.positions[s.i0] * w0 + mesh.positions[s.i1] * w1 + mesh.positions[s.i2] * w2;
}

// Narrows [lo, hi] on row py to the texels whose centres may pass one edge
// test (weight = slope * px + offset >= eps). Only a bound for the exact test
// that follows: the span is widened by a few texels for rounding, and an edge
// that is nearly horizontal in texel space does not narrow it at all.
inline void NarrowByEdge(double slopeTexels, double slope, double offset, int& lo, int& hi) {
    if (std::fabs(slopeTexels) < 0.25) return;
    const double x = (kInsideEps - offset) / slope;
    if (!std::isfinite(x)) return;
    constexpr double kSlack = 3;
    if (slope > 0) {
        if (x - kSlack > hi) lo = hi + 1;
        else lo = std::max(lo, static_cast<int>(std::floor(x - kSlack)));
    } else {
        if (x + kSlack < lo) hi = lo - 1;
        else hi = std::min(hi, static_cast<int>(std::ceil(x + kSlack)));
    }
}
template <class Tag>
std::vector<TexelMap::Texel> RasterAndGutter(const Mesh& mesh, int width, int height, int& surfaceCount) {
    constexpr Tag kGutterFlag = Tag(1) << (sizeof(Tag) * 8 - 1);
    const size_t n = static_cast<size_t>(width) * height;
    std::vector<Tag> tag(n, 0);
    const int wpr = (width + 63) / 64;
    std::vector<uint64_t> bits(static_cast<size_t>(wpr) * height, 0);  // mapped texels, 64 a word
    std::vector<TriSetup> tris(mesh.indices.size() / 3);

    // Rasterise every triangle in texel space; a texel centre (x + 0.5, y + 0.5)
    // inside a triangle (edges included) takes the interpolated position.
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        TriSetup& s = tris[t / 3];
        if (!SetUp(mesh, t, W, H, s)) continue;
        const Vec2 a = s.a, b = s.b, c = s.c;
        const int x0 = std::max(0, static_cast<int>(std::ceil(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(width - 1, static_cast<int>(std::floor(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::ceil(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(height - 1, static_cast<int>(std::floor(std::max({a.y, b.y, c.y}))));
        const Tag triTag = static_cast<Tag>(t / 3 + 1);
        const double inv = s.inv;
        for (int y = y0; y <= y1; ++y) {
            const float py = static_cast<float>(y);
            int lo = x0, hi = x1;
            // Each weight is linear along the row: w(px) = slope * px + offset.
            NarrowByEdge(b.y - c.y, (double(b.y) - c.y) * inv,
                         (double(b.x) * (double(c.y) - py) - (double(b.y) - py) * c.x) * inv, lo, hi);
            NarrowByEdge(c.y - a.y, (double(c.y) - a.y) * inv,
                         (double(c.x) * (double(a.y) - py) - (double(c.y) - py) * a.x) * inv, lo, hi);
            NarrowByEdge(a.y - b.y, (double(a.y) - b.y) * inv,
                         (double(a.x) * (double(b.y) - py) - (double(a.y) - py) * b.x) * inv, lo, hi);
            lo = std::max(lo, x0);
            hi = std::min(hi, x1);
            Tag* rowTag = tag.data() + static_cast<size_t>(y) * width;
            uint64_t* rowBits = bits.data() + static_cast<size_t>(y) * wpr;
            for (int x = lo; x <= hi; ++x) {
                if (rowTag[x] != 0) continue;  // overlapping coordinates: first triangle wins
                float w0, w1, w2;
                Weights(s, static_cast<float>(x), py, w0, w1, w2);
                if (w0 < kInsideEps || w1 < kInsideEps || w2 < kInsideEps) continue;
                rowTag[x] = triTag;
                rowBits[x >> 6] |= uint64_t{1} << (x & 63);
            }
        }
    }
    surfaceCount = 0;
    for (uint64_t w : bits) surfaceCount += std::popcount(w);

    // Gutter: each pass gives unmapped texels next to mapped ones the
    // position of such a neighbour (edge neighbours first). Only texels next
    // to a mapped one are looked at: a row's candidates are the mapped bits of
    // it and its two neighbour rows, spread one texel sideways.
    static constexpr int kNeighbours[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    auto offsetCode = [](int dx, int dy) { return static_cast<Tag>((dy + 2) * 5 + (dx + 2)); };
    const uint64_t lastWordMask = (width & 63) ? (uint64_t{1} << (width & 63)) - 1 : ~uint64_t{0};
    std::vector<uint64_t> before;
    auto isSet = [&](int x, int y) { return (before[static_cast<size_t>(y) * wpr + (x >> 6)] >> (x & 63)) & 1; };
    for (int pass = 0; pass < TexelMap::kGutter; ++pass) {
        before = bits;
        for (int y = 0; y < height; ++y) {
            for (int w = 0; w < wpr; ++w) {
                uint64_t near = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    const int ny = y + dy;
                    if (ny < 0 || ny >= height) continue;
                    const uint64_t* row = before.data() + static_cast<size_t>(ny) * wpr;
                    const uint64_t m = row[w];
                    const uint64_t fromLeft = w > 0 ? row[w - 1] >> 63 : 0;            // bit 63 of the word before
                    const uint64_t fromRight = w + 1 < wpr ? row[w + 1] << 63 : 0;  // bit 0 of the word after
                    near |= m | (m << 1) | fromLeft | (m >> 1) | fromRight;
                }
                uint64_t cand = near & ~before[static_cast<size_t>(y) * wpr + w];
                if (w == wpr - 1) cand &= lastWordMask;
                while (cand) {
                    const int x = w * 64 + std::countr_zero(cand);
                    cand &= cand - 1;
                    for (auto& d : kNeighbours) {
                        const int nx = x + d[0], ny = y + d[1];
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                        if (!isSet(nx, ny)) continue;
                        const Tag nt = tag[static_cast<size_t>(ny) * width + nx];
                        int ox = d[0], oy = d[1];
                        if (nt & kGutterFlag) {  // a gutter texel itself: go on to its surface texel
                            const int code = nt & ~kGutterFlag;
                            ox += code % 5 - 2;
                            oy += code / 5 - 2;
                        }
                        tag[static_cast<size_t>(y) * width + x] = kGutterFlag | offsetCode(ox, oy);
                        bits[static_cast<size_t>(y) * wpr + w] |= uint64_t{1} << (x & 63);
                        break;
                    }
                }
            }
        }
    }
    std::vector<uint64_t>().swap(before);

    // Mapped texels in index order with their positions.
    std::vector<TexelMap::Texel> ordered;
    size_t mapped = 0;
    for (uint64_t w : bits) mapped += std::popcount(w);
    ordered.reserve(mapped);
    for (int y = 0; y < height; ++y)
        for (int w = 0; w < wpr; ++w)
            for (uint64_t m = bits[static_cast<size_t>(y) * wpr + w]; m; m &= m - 1) {
                const int x = w * 64 + std::countr_zero(m);
                const uint32_t idx = static_cast<uint32_t>(static_cast<size_t>(y) * width + x);
                const Tag tg = tag[idx];
                int sx = x, sy = y;  // the surface texel whose position this one takes
                if (tg & kGutterFlag) {
                    const int code = tg & ~kGutterFlag;
                    sx += code % 5 - 2;
                    sy += code / 5 - 2;
                }
                const Tag tri = tag[static_cast<size_t>(sy) * width + sx];
                ordered.push_back(TexelMap::Texel{PositionAt(mesh, tris[tri - 1], sx, sy),
                                                  idx | ((tg & kGutterFlag) ? TexelMap::kGutterBit : 0u)});
            }
    return ordered;
}

}  // namespace

void TexelMap::Clear() {
    width_ = height_ = surface_count_ = 0;
    texels_.clear();
    texels_.shrink_to_fit();
    cell_start_.clear();
    cell_start_.shrink_to_fit();
    dims_[0] = dims_[1] = dims_[2] = 0;
}

void TexelMap::Bake(const Mesh& mesh, int width, int height) {
    Clear();
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    if (mesh.uvs.size() != mesh.positions.size() || mesh.indices.size() < 3) return;
    const bool small = mesh.indices.size() / 3 < 0x7fff;
    BuildGrid(small ? RasterAndGutter<uint16_t>(mesh, width_, height_, surface_count_)
                    : RasterAndGutter<uint32_t>(mesh, width_, height_, surface_count_));
}

void TexelMap::BakeBruteForce(const Mesh& mesh, int width, int height) {
    Clear();
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    const size_t n = static_cast<size_t>(width_) * height_;
    if (mesh.uvs.size() != mesh.positions.size() || mesh.indices.size() < 3) return;
    constexpr uint8_t kUnset = 0, kSurface = 1, kGutterTexel = 2;
    std::vector<Vec3> pos(n);
    std::vector<uint8_t> state(n, kUnset);
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        TriSetup s;
        if (!SetUp(mesh, t, W, H, s)) continue;
        const Vec2 a = s.a, b = s.b, c = s.c;
        const int x0 = std::max(0, static_cast<int>(std::ceil(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(width_ - 1, static_cast<int>(std::floor(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::ceil(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(height_ - 1, static_cast<int>(std::floor(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float w0, w1, w2;
                Weights(s, static_cast<float>(x), static_cast<float>(y), w0, w1, w2);
                if (w0 < kInsideEps || w1 < kInsideEps || w2 < kInsideEps) continue;
                const size_t idx = static_cast<size_t>(y) * width_ + x;
                if (state[idx] != kUnset) continue;
                state[idx] = kSurface;
                pos[idx] = PositionAt(mesh, s, x, y);
            }
    }
    static constexpr int kNeighbours[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    std::vector<uint8_t> before;
    for (int pass = 0; pass < kGutter; ++pass) {
        before = state;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const size_t idx = static_cast<size_t>(y) * width_ + x;
                if (before[idx] != kUnset) continue;
                for (auto& d : kNeighbours) {
                    int nx = x + d[0], ny = y + d[1];
                    if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                    const size_t nidx = static_cast<size_t>(ny) * width_ + nx;
                    if (before[nidx] == kUnset) continue;
                    state[idx] = kGutterTexel;
                    pos[idx] = pos[nidx];
                    break;
                }
            }
    }
    std::vector<Texel> ordered;
    for (size_t i = 0; i < n; ++i) {
        if (state[i] == kUnset) continue;
        if (state[i] == kSurface) ++surface_count_;
        ordered.push_back(Texel{pos[i], static_cast<uint32_t>(i) | (state[i] == kGutterTexel ? kGutterBit : 0u)});
    }
    BuildGrid(std::move(ordered));
}

// Bounds, grid and the texels sorted by cell (index order kept within a
// cell), sorted in place so the map never needs two copies of its texels.
void TexelMap::BuildGrid(std::vector<Texel>&& ordered) {
    if (ordered.empty()) {
        min_ = max_ = Vec3(0);
        return;
    }
    // Per component, as glm::min / glm::max do it, but in registers.
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const Texel& t : ordered) {
        const Vec3& p = t.position;
        lo[0] = p.x < lo[0] ? p.x : lo[0];
        lo[1] = p.y < lo[1] ? p.y : lo[1];
        lo[2] = p.z < lo[2] ? p.z : lo[2];
        hi[0] = hi[0] < p.x ? p.x : hi[0];
        hi[1] = hi[1] < p.y ? p.y : hi[1];
        hi[2] = hi[2] < p.z ? p.z : hi[2];
    }
    min_ = Vec3(lo[0], lo[1], lo[2]);
    max_ = Vec3(hi[0], hi[1], hi[2]);
    Vec3 ext = max_ - min_;
    float longest = std::max({ext.x, ext.y, ext.z, 1e-6f});
    cell_ = longest / kGridCells;
    for (int i = 0; i < 3; ++i) dims_[i] = std::clamp(static_cast<int>(std::ceil(ext[i] / cell_)), 1, kGridCells);
    const size_t cells = static_cast<size_t>(dims_[0]) * dims_[1] * dims_[2];
    const float cell = cell_;
    auto axis = [cell](float p, float lo, int dim) { return std::clamp(static_cast<int>((p - lo) / cell), 0, dim - 1); };
    auto cellOf = [&](const Vec3& p) {
        const int cx = axis(p.x, lo[0], dims_[0]), cy = axis(p.y, lo[1], dims_[1]), cz = axis(p.z, lo[2], dims_[2]);
        return static_cast<uint32_t>((static_cast<size_t>(cz) * dims_[1] + cy) * dims_[0] + cx);
    };
    cell_start_.assign(cells + 1, 0);
    std::vector<uint32_t> dest(ordered.size());
    for (size_t i = 0; i < ordered.size(); ++i) ++cell_start_[(dest[i] = cellOf(ordered[i].position)) + 1];
    for (size_t c = 0; c < cells; ++c) cell_start_[c + 1] += cell_start_[c];
    {
        std::vector<uint32_t> fill(cell_start_.begin(), cell_start_.end() - 1);
        for (uint32_t& d : dest) d = fill[d]++;  // where each texel goes
    }
    // Follow each cycle of the permutation, swapping texels into place.
    for (size_t i = 0; i < ordered.size(); ++i)
        while (dest[i] != i) {
            const uint32_t j = dest[i];
            std::swap(ordered[i], ordered[j]);
            std::swap(dest[i], dest[j]);
        }
    texels_ = std::move(ordered);
}

}  // namespace eng
