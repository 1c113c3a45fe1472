#include "platform/paint/texel_map.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr uint8_t kUnset = 0, kSurface = 1, kGutter = 2;
constexpr int kGridCells = 64;  // cells along the longest axis of the bounds
}  // namespace

void TexelMap::Clear() {
    width_ = height_ = surface_count_ = 0;
    texels_.clear();
    cell_start_.clear();
    dims_[0] = dims_[1] = dims_[2] = 0;
}

void TexelMap::Bake(const Mesh& mesh, int width, int height) {
    Clear();
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    const size_t n = static_cast<size_t>(width_) * height_;
    if (mesh.uvs.size() != mesh.positions.size() || mesh.indices.size() < 3) return;

    std::vector<Vec3> pos(n);
    std::vector<uint8_t> state(n, kUnset);

    // Rasterise every triangle in texel space; a texel centre (x + 0.5, y + 0.5)
    // inside a triangle (edges included) takes the interpolated position.
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        if (i0 >= mesh.positions.size() || i1 >= mesh.positions.size() || i2 >= mesh.positions.size()) continue;
        Vec2 a = mesh.uvs[i0] * Vec2(W, H) - 0.5f, b = mesh.uvs[i1] * Vec2(W, H) - 0.5f,
             c = mesh.uvs[i2] * Vec2(W, H) - 0.5f;
        float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::fabs(area) < 1e-12f) continue;
        const float inv = 1.f / area;
        int x0 = std::max(0, static_cast<int>(std::ceil(std::min({a.x, b.x, c.x}))));
        int x1 = std::min(width_ - 1, static_cast<int>(std::floor(std::max({a.x, b.x, c.x}))));
        int y0 = std::max(0, static_cast<int>(std::ceil(std::min({a.y, b.y, c.y}))));
        int y1 = std::min(height_ - 1, static_cast<int>(std::floor(std::max({a.y, b.y, c.y}))));
        const Vec3 &p0 = mesh.positions[i0], &p1 = mesh.positions[i1], &p2 = mesh.positions[i2];
        constexpr float eps = -1e-5f;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float px = static_cast<float>(x), py = static_cast<float>(y);
                float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
                float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
                float w2 = 1.f - w0 - w1;
                if (w0 < eps || w1 < eps || w2 < eps) continue;
                const size_t idx = static_cast<size_t>(y) * width_ + x;
                if (state[idx] != kUnset) continue;  // overlapping coordinates: first triangle wins
                state[idx] = kSurface;
                pos[idx] = p0 * w0 + p1 * w1 + p2 * w2;
            }
        }
    }

    // Gutter: each pass gives unmapped texels next to mapped ones the
    // position of such a neighbour (edge neighbours first).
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
                    state[idx] = kGutter;
                    pos[idx] = pos[nidx];
                    break;
                }
            }
    }

    // Bounds and grid.
    size_t mapped = 0;
    min_ = Vec3(INFINITY);
    max_ = Vec3(-INFINITY);
    for (size_t i = 0; i < n; ++i) {
        if (state[i] == kUnset) continue;
        ++mapped;
        if (state[i] == kSurface) ++surface_count_;
        min_ = glm::min(min_, pos[i]);
        max_ = glm::max(max_, pos[i]);
    }
    if (mapped == 0) {
        min_ = max_ = Vec3(0);
        return;
    }
    Vec3 ext = max_ - min_;
    float longest = std::max({ext.x, ext.y, ext.z, 1e-6f});
    cell_ = longest / kGridCells;
    for (int i = 0; i < 3; ++i) dims_[i] = std::clamp(static_cast<int>(std::ceil(ext[i] / cell_)), 1, kGridCells);
    const size_t cells = static_cast<size_t>(dims_[0]) * dims_[1] * dims_[2];
    auto cellOf = [&](const Vec3& p) {
        int c[3];
        for (int i = 0; i < 3; ++i) c[i] = std::clamp(static_cast<int>((p[i] - min_[i]) / cell_), 0, dims_[i] - 1);
        return (static_cast<size_t>(c[2]) * dims_[1] + c[1]) * dims_[0] + c[0];
    };
    cell_start_.assign(cells + 1, 0);
    std::vector<uint32_t> cellIdx(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (state[i] == kUnset) continue;
        cellIdx[i] = static_cast<uint32_t>(cellOf(pos[i]));
        ++cell_start_[cellIdx[i] + 1];
    }
    for (size_t c = 0; c < cells; ++c) cell_start_[c + 1] += cell_start_[c];
    texels_.resize(mapped);
    std::vector<uint32_t> fill(cell_start_.begin(), cell_start_.end() - 1);
    for (size_t i = 0; i < n; ++i) {
        if (state[i] == kUnset) continue;
        uint32_t idx = static_cast<uint32_t>(i) | (state[i] == kGutter ? kGutterBit : 0u);
        texels_[fill[cellIdx[i]]++] = Texel{pos[i], idx};
    }
}

}  // namespace eng
