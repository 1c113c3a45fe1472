#include "platform/paint/paintable_texture.h"

#include "platform/paint/paint_math.h"
#include "platform/paint/texel_sample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"

namespace eng {

float StrokeFalloff(float distance, float radius, float hardness) {
    if (radius <= 0 || distance >= radius) return 0.f;
    const float inner = Clamp01(hardness) * radius;
    if (distance <= inner) return 1.f;
    float t = (distance - inner) / (radius - inner);
    return 1.f - t * t * (3.f - 2.f * t);  // smooth step down to 0 at the radius
}

namespace {

std::vector<Ref<PaintableTexture>>& ActiveList() {
    static std::vector<Ref<PaintableTexture>> list;
    return list;
}

using paint_math::Pack;
using paint_math::Towards;
using paint_math::Towards4;

}  // namespace

// One paint target: a source texture (or none) tinted by a colour. The
// tinted target of each mapped texel (in map order) is sampled when a stroke
// first reaches its grid cell, so a phase change costs nothing up front.
struct PaintableTexture::TargetCache {
    const Texture2D* tex = nullptr;
    std::weak_ptr<Texture2D> alive;
    uint64_t version = 0;
    Rgba8 color;
    uint64_t key = 0;                // what the cells that reached this target remember
    std::vector<Rgba8> target;       // per mapped texel
    std::vector<uint8_t> cellReady;  // per grid cell: its targets are sampled
};

PaintableTexture::PaintableTexture() = default;
PaintableTexture::~PaintableTexture() = default;

void PaintableTexture::Start() { PrepareImpl(false); }

const TexelMap& PaintableTexture::texelMap() const {
    // Baking is a cache fill, not a change anyone can see.
    if (texture_) const_cast<PaintableTexture*>(this)->PrepareImpl(true);
    return map_;
}

void PaintableTexture::OnEnable() { ActiveList().push_back(Ref<PaintableTexture>(*this)); }

void PaintableTexture::OnDisable() {
    auto& l = ActiveList();
    l.erase(std::remove_if(l.begin(), l.end(),
                           [this](const Ref<PaintableTexture>& r) { return r.get() == this || !r; }),
            l.end());
}

std::vector<PaintableTexture*> PaintableTexture::Active() {
    std::vector<PaintableTexture*> out;
    for (auto& r : ActiveList())
        if (PaintableTexture* p = r.get(); p && !p->destroying() && p->isActiveAndEnabled()) out.push_back(p);
    return out;
}

bool PaintableTexture::Prepare() { return PrepareImpl(true); }

bool PaintableTexture::PrepareImpl(bool bake) {
    MeshRenderer* mr = GetComponent<MeshRenderer>();
    const std::shared_ptr<Mesh> mesh = mr ? mr->mesh : nullptr;
    if (!mesh || mesh->uvs.size() != mesh->positions.size() || mesh->indices.size() < 3) {
        if (!error_logged_) {
            error_logged_ = true;
            log::Error("PaintableTexture on '" + gameObject().name() +
                       "': needs a MeshRenderer with a mesh that has texture coordinates; nothing is painted");
        }
        return false;
    }
    if (!texture_) {
        int res = resolution;
        if (res < 16 || res > 2048) {
            res = std::clamp(res, 16, 2048);
            log::Warning("PaintableTexture on '" + gameObject().name() + "': resolution " +
                         std::to_string(resolution) + " is out of 16..2048, using " + std::to_string(res));
        }
        Material& mat = mr->material();
        std::shared_ptr<Texture2D> source = mat.GetTexture(textureProperty);
        texture_ = std::make_shared<Texture2D>(res, res);
        texture_->name = (source && !source->name.empty() ? source->name : gameObject().name()) + " (painted)";
        if (source) {
            if (source->width() == res && source->height() == res) {
                texture_->Blit(*source);
            } else {
                ResampleAtTexelCentres(*source, *texture_);
                texture_->Touch();
            }
        }
        mat.SetTexture(textureProperty, texture_);
    }
    if (bake && (baked_mesh_ != mesh.get() || baked_version_ != mesh->version || baked_mesh_alive_.expired())) {
        map_.Bake(*mesh, texture_->width(), texture_->height());
        baked_mesh_ = mesh.get();
        baked_version_ = mesh->version;
        baked_mesh_alive_ = mesh;
        targets_.clear();
        cell_done_.assign(map_.cellCount(), 0);
        painted_version_ = texture_->version();
    }
    return true;
}

bool PaintableTexture::MapUpToDate() const {
    const MeshRenderer* mr = GetComponent<MeshRenderer>();
    const Mesh* mesh = mr ? mr->mesh.get() : nullptr;
    return mesh && baked_mesh_ == mesh && baked_version_ == mesh->version && !baked_mesh_alive_.expired();
}

// Whether the stroke's sphere meets the world box of the mesh's bounds (every
// mapped texel lies inside them). Used only before the map exists, so that a
// painter waiting far away does not make the first frame bake it.
bool PaintableTexture::StrokeMayReachMesh(const PaintStroke& s) const {
    const MeshRenderer* mr = GetComponent<MeshRenderer>();
    if (!mr || !mr->mesh) return true;
    const Vec3 lo = mr->mesh->boundsMin(), hi = mr->mesh->boundsMax();
    const Mat4 M = transform().localToWorldMatrix();
    Vec3 wlo(INFINITY), whi(-INFINITY);
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        const Vec3 w = Vec3(M * Vec4(corner, 1.f));
        wlo = glm::min(wlo, w);
        whi = glm::max(whi, w);
    }
    const Vec3 q = glm::clamp(s.center, wlo, whi) - s.center;
    const float reach = s.radius * 1.001f + 1e-4f * (1.f + glm::length(whi - wlo));
    // Anything not finite cannot be judged here: let the full path decide.
    return !(glm::dot(q, q) > reach * reach);
}

PaintableTexture::TargetCache* PaintableTexture::TargetFor(const std::shared_ptr<Texture2D>& tex, Rgba8 color) {
    for (size_t i = 0; i < targets_.size(); ++i) {
        TargetCache& t = *targets_[i];
        if (t.tex == tex.get() && !t.alive.expired() && t.version == tex->version() && t.color == color) {
            if (i != 0) std::rotate(targets_.begin(), targets_.begin() + i, targets_.begin() + i + 1);
            return targets_.front().get();
        }
    }
    std::unique_ptr<TargetCache> t;
    if (targets_.size() >= 2) {
        t = std::move(targets_.back());
        targets_.pop_back();
    } else {
        t = std::make_unique<TargetCache>();
    }
    static uint64_t next_key = 0;
    t->tex = tex.get();
    t->alive = tex;
    t->version = tex->version();
    t->color = color;
    t->key = ++next_key;
    t->target.resize(map_.texels().size());
    t->cellReady.assign(map_.cellCount(), 0);
    targets_.insert(targets_.begin(), std::move(t));
    return targets_.front().get();
}

namespace {

// Everything one stroke needs per texel, worked out once per stroke.
struct StrokeSetup {
    glm::mat3 L;        // object -> world, linear part
    Vec3 c;             // centre in object space
    float r, r2;        // world radius
    float s2 = 1;       // squared scale when isotropic (object distance * s = world distance)
    float inner2;       // squared radius of the full-strength core, world
    float inner, span;  // that radius, and the radius minus it (StrokeFalloff's terms)
    float hardness, opacity;
    float mask[4];
    bool fullMask;
};

// StrokeFalloff(sqrt(dist2), r, hardness) with its per-stroke terms worked out once.
inline float Falloff(const StrokeSetup& k, float dist2) {
    const float distance = std::sqrt(dist2);
    if (distance >= k.r) return 0.f;
    if (distance <= k.inner) return 1.f;
    const float t = (distance - k.inner) / k.span;
    return 1.f - t * t * (3.f - 2.f * t);
}

// The tinted target: colour x sample, each channel rounded to 8 bits.
inline Rgba8 Tint(Rgba8 t, Rgba8 col) {
    return {static_cast<uint8_t>((t.r * col.r + 127) / 255), static_cast<uint8_t>((t.g * col.g + 127) / 255),
            static_cast<uint8_t>((t.b * col.b + 127) / 255), static_cast<uint8_t>((t.a * col.a + 127) / 255)};
}

// Paints the texels [t, end) of one cell towards their targets (`targets`
// runs alongside them; null = the plain colour `plain`). A texel already at
// its target is passed over before any other work. `allAtTarget` tells
// whether every texel of the range ends at its target.
//
// kFullScan is the plain baseline: the distance test comes first, as if
// nothing were known about the texel.
template <bool kIso, bool kPerTexelTarget, bool kFullScan = false>
inline int PaintRange(const StrokeSetup& k, const TexelMap::Texel* t, const TexelMap::Texel* end,
                      const Rgba8* targets, Rgba8 plain, Rgba8* px, bool& allAtTarget) {
    int changed = 0;
    bool all = true;
    for (; t != end; ++t) {
        const uint32_t idx = t->index & TexelMap::kIndexMask;
        const Rgba8 target = kPerTexelTarget ? *targets++ : plain;
        float dist2;
        if constexpr (kIso) {
            // glm::dot's order of sums, written out so it stays in registers.
            const float dx = t->position.x - k.c.x, dy = t->position.y - k.c.y, dz = t->position.z - k.c.z;
            dist2 = (dx * dx + dy * dy + dz * dz) * k.s2;
        } else {
            const Vec3 d = k.L * (t->position - k.c);
            dist2 = glm::dot(d, d);
        }
        if constexpr (kFullScan) {
            if (dist2 >= k.r2) continue;
        }
        const Rgba8 old = px[idx];
        if (Pack(old) == Pack(target)) continue;  // already painted
        const float strength = dist2 >= k.r2 ? 0.f : (dist2 <= k.inner2 ? 1.f : Falloff(k, dist2)) * k.opacity;
        if (strength <= 0) {
            all = false;
            continue;
        }
        Rgba8 now;
        if (k.fullMask) {
            if (strength >= 1.f) {
                now = target;
            } else {
                const int w = static_cast<int>(strength * 256.f + 0.5f);
                now = Towards4(old, target, w);
            }
        } else {
            now.r = Towards(old.r, target.r, static_cast<int>(strength * k.mask[0] * 256.f + 0.5f));
            now.g = Towards(old.g, target.g, static_cast<int>(strength * k.mask[1] * 256.f + 0.5f));
            now.b = Towards(old.b, target.b, static_cast<int>(strength * k.mask[2] * 256.f + 0.5f));
            now.a = Towards(old.a, target.a, static_cast<int>(strength * k.mask[3] * 256.f + 0.5f));
        }
        if (Pack(now) != Pack(old)) {
            px[idx] = now;
            ++changed;
        }
        if (Pack(now) != Pack(target)) all = false;
    }
    allAtTarget = all;
    return changed;
}

}  // namespace

template <bool kUseGrid>
int PaintableTexture::PaintImpl(const PaintStroke& s) {
    if (s.radius <= 0 || s.opacity <= 0 || !PrepareImpl(false)) return 0;
    if (!MapUpToDate() && !StrokeMayReachMesh(s)) return 0;  // not worth a bake yet
    if (!PrepareImpl(true) || map_.empty()) return 0;

    // The stroke in object space: the world sphere is an ellipsoid there.
    StrokeSetup k;
    const Mat4 M = transform().localToWorldMatrix();
    k.L = glm::mat3(M);
    // A zero scale (or a broken transform) has no object space to paint in.
    const float det = glm::determinant(k.L);
    if (!std::isfinite(det) || std::fabs(det) < 1e-18f || !std::isfinite(M[3][0] + M[3][1] + M[3][2])) {
        if (!singular_logged_)
            log::Error("PaintableTexture on '" + gameObject().name() +
                       "': its transform cannot be inverted (a zero or non-finite scale or position); not painted");
        singular_logged_ = true;
        return 0;
    }
    singular_logged_ = false;
    const Mat4 Minv = glm::inverse(M);
    const glm::mat3 Linv(Minv);
    k.c = Vec3(Minv * Vec4(s.center, 1.f));
    k.r = s.radius;
    k.r2 = k.r * k.r;
    Vec3 half;
    for (int i = 0; i < 3; ++i) half[i] = k.r * glm::length(Vec3(Linv[0][i], Linv[1][i], Linv[2][i]));
    // Rotation and scale only (no shear): the smallest column length bounds
    // how much L shrinks a vector; equal lengths make distances isotropic.
    const Vec3 col[3] = {k.L[0], k.L[1], k.L[2]};
    const float l0 = glm::length(col[0]), l1 = glm::length(col[1]), l2 = glm::length(col[2]);
    const float lmax = std::max({l0, l1, l2, 1e-12f});
    const bool orthogonal = std::max({std::fabs(glm::dot(col[0], col[1])), std::fabs(glm::dot(col[0], col[2])),
                                      std::fabs(glm::dot(col[1], col[2]))}) <= 1e-5f * lmax * lmax;
    const bool iso = orthogonal && (lmax - std::min({l0, l1, l2})) <= 1e-5f * lmax;
    float shrink = orthogonal ? std::min({l0, l1, l2}) * 0.999f
                              : 1.f / std::sqrt(glm::dot(Linv[0], Linv[0]) + glm::dot(Linv[1], Linv[1]) +
                                                glm::dot(Linv[2], Linv[2]));
    k.s2 = l0 * l0;

    const PaintBlend& b = s.blend;
    k.opacity = Clamp01(s.opacity);
    k.hardness = Clamp01(s.hardness);
    const float inner = k.hardness * k.r;
    k.inner2 = inner * inner;
    k.inner = inner;
    k.span = k.r - inner;
    k.mask[0] = Clamp01(b.channelMask.x);
    k.mask[1] = Clamp01(b.channelMask.y);
    k.mask[2] = Clamp01(b.channelMask.z);
    k.mask[3] = Clamp01(b.channelMask.w);
    k.fullMask = k.mask[0] == 1 && k.mask[1] == 1 && k.mask[2] == 1 && k.mask[3] == 1;
    const Rgba8 col8 = ToRgba8(b.color);

    // Someone else wrote the pixels: no cell is known to be at a target any more.
    if (texture_->version() != painted_version_) {
        std::fill(cell_done_.begin(), cell_done_.end(), 0);
        painted_version_ = texture_->version();
    }
    TargetCache* tc = b.texture ? TargetFor(b.texture, col8) : nullptr;
    // Cells remember the target they all reached; a plain colour names itself.
    const uint64_t key = tc ? tc->key : (uint64_t{1} << 63) | Pack(col8);
    const Texture2D* srcTex = b.texture.get();
    const bool white = col8 == Rgba8{255, 255, 255, 255};
    const int W = texture_->width(), H = texture_->height();
    const TexelMap::Texel* first = map_.texels().data();
    Rgba8* px = texture_->data();
    int changed = 0;

    auto cell = [&](size_t c, const TexelMap::Texel* t, const TexelMap::Texel* e) {
        if (kUseGrid && cell_done_[c] == key) return;  // every texel already at this target
        const size_t slot = static_cast<size_t>(t - first);
        if (tc && !tc->cellReady[c]) {
            Rgba8* out = tc->target.data() + slot;
            for (const TexelMap::Texel* q = t; q != e; ++q) {
                const uint32_t idx = q->index & TexelMap::kIndexMask;
                const Rgba8 sample = SampleAtTexelCentre(*srcTex, static_cast<int>(idx % W),
                                                         static_cast<int>(idx / W), W, H);
                *out++ = white ? sample : Tint(sample, col8);
            }
            tc->cellReady[c] = 1;
        }
        bool all = false;
        constexpr bool kScan = !kUseGrid;
        if (tc)
            changed += iso ? PaintRange<true, true, kScan>(k, t, e, tc->target.data() + slot, col8, px, all)
                           : PaintRange<false, true, kScan>(k, t, e, tc->target.data() + slot, col8, px, all);
        else
            changed += iso ? PaintRange<true, false, kScan>(k, t, e, nullptr, col8, px, all)
                           : PaintRange<false, false, kScan>(k, t, e, nullptr, col8, px, all);
        if (kUseGrid) cell_done_[c] = all ? key : 0;
    };
    if constexpr (kUseGrid) {
        map_.ForEachInBox(
            k.c - half, k.c + half,
            [&](const Vec3& lo, const Vec3& hi) {
                const Vec3 q = glm::clamp(k.c, lo, hi) - k.c;
                return glm::dot(q, q) * shrink * shrink < k.r2;
            },
            cell);
    } else {
        for (size_t c = 0; c < map_.cellCount(); ++c)
            cell(c, first + map_.cellBegin(c), first + map_.cellBegin(c + 1));
    }
    if (changed > 0) {
        texture_->Touch();
        // The full scan keeps no cell records, so after it they all start again.
        if (kUseGrid) painted_version_ = texture_->version();
    }
    return changed;
}

int PaintableTexture::Paint(const PaintStroke& s) { return PaintImpl<true>(s); }
int PaintableTexture::PaintNaive(const PaintStroke& s) { return PaintImpl<false>(s); }

}  // namespace eng
