// Where each texel of a texture lies on a mesh, in the mesh's own (object)
// space, bucketed in a uniform grid so that a sphere finds its texels
// without scanning the whole texture.
//
// Baked once by rasterising the mesh's triangles in texture space: a texel
// whose centre falls inside a triangle takes the interpolated position of
// that point. Texture coordinates must not overlap (where they do, the first
// triangle wins) and must lie in 0..1 (texels outside are not mapped). A
// gutter of `kGutter` texels around every island takes the position of the
// nearest mapped texel, so filtering never shows unpainted seams; gutter
// texels are painted but do not count as surface (IsSurface is false).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace eng {

class TexelMap {
public:
    static constexpr int kGutter = 2;

    struct Texel {
        Vec3 position;   // object space
        uint32_t index;  // y * width + x, with kGutterBit set on gutter texels
    };
    static constexpr uint32_t kGutterBit = 0x80000000u;
    static constexpr uint32_t kIndexMask = 0x7fffffffu;

    // Bakes `mesh` for a width x height texture. An empty map when the mesh
    // has no triangles or no texture coordinates. Each triangle visits only
    // the texels of its rows' spans; the gutter looks only at texels next to
    // mapped ones.
    void Bake(const Mesh& mesh, int width, int height);
    // The same map made the plain way: every texel of each triangle's box is
    // tested, the gutter scans the whole texture. The baseline Bake is
    // checked and measured against.
    void BakeBruteForce(const Mesh& mesh, int width, int height);
    void Clear();

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return texels_.empty(); }
    // Texels on the surface (gutter excluded).
    int surfaceCount() const { return surface_count_; }
    // Every mapped texel, surface and gutter, grouped by grid cell.
    const std::vector<Texel>& texels() const { return texels_; }
    static bool IsSurface(const Texel& t) { return (t.index & kGutterBit) == 0; }

    // Object-space box of all mapped texels.
    Vec3 boundsMin() const { return min_; }
    Vec3 boundsMax() const { return max_; }

    // Grid cells (0..cellCount()-1); the texels of cell c are
    // texels()[cellBegin(c) .. cellBegin(c + 1)).
    size_t cellCount() const { return cell_start_.empty() ? 0 : cell_start_.size() - 1; }
    uint32_t cellBegin(size_t c) const { return cell_start_[c]; }

    // Calls fn(size_t cell, const Texel* begin, const Texel* end) for the
    // texels of each grid cell that overlaps the object-space box [lo, hi].
    // `cellFilter(cellMin, cellMax)` may skip whole cells (return false).
    // Texels outside the box may be passed.
    template <class CellFilter, class Fn>
    void ForEachInBox(const Vec3& lo, const Vec3& hi, CellFilter&& cellFilter, Fn&& fn) const;

private:
    int width_ = 0, height_ = 0, surface_count_ = 0;
    Vec3 min_{0, 0, 0}, max_{0, 0, 0};
    float cell_ = 1;  // edge of one grid cell, object units
    int dims_[3] = {0, 0, 0};
    std::vector<Texel> texels_;       // sorted by cell
    std::vector<uint32_t> cell_start_;  // dims product + 1 offsets into texels_

    void BuildGrid(std::vector<Texel>&& inIndexOrder);
};

template <class CellFilter, class Fn>
void TexelMap::ForEachInBox(const Vec3& lo, const Vec3& hi, CellFilter&& cellFilter, Fn&& fn) const {
    if (texels_.empty()) return;
    for (int i = 0; i < 3; ++i)
        if (!(lo[i] <= hi[i])) return;  // an empty or NaN box
    if (hi.x < min_.x || hi.y < min_.y || hi.z < min_.z || lo.x > max_.x || lo.y > max_.y || lo.z > max_.z)
        return;
    int a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        float l = (lo[i] - min_[i]) / cell_, h = (hi[i] - min_[i]) / cell_;
        a[i] = l < 0 ? 0 : (l >= dims_[i] ? dims_[i] - 1 : static_cast<int>(l));
        b[i] = h < 0 ? 0 : (h >= dims_[i] ? dims_[i] - 1 : static_cast<int>(h));
    }
    for (int z = a[2]; z <= b[2]; ++z)
        for (int y = a[1]; y <= b[1]; ++y) {
            const size_t row = (static_cast<size_t>(z) * dims_[1] + y) * dims_[0];
            for (int x = a[0]; x <= b[0]; ++x) {
                const size_t c = row + x;
                uint32_t s = cell_start_[c], e = cell_start_[c + 1];
                if (s == e) continue;
                Vec3 cmin = min_ + Vec3(x, y, z) * cell_;
                if (!cellFilter(cmin, cmin + Vec3(cell_))) continue;
                fn(c, texels_.data() + s, texels_.data() + e);
            }
        }
}

}  // namespace eng
