#include "platform/paint/paintable_texture.h"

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

}  // namespace

// Samples of one source texture at this texture's texel centres, filled in
// as strokes reach them (a phase change costs nothing up front).
struct PaintableTexture::SourceCache {
    const Texture2D* tex = nullptr;
    std::weak_ptr<Texture2D> alive;
    uint64_t version = 0;
    std::vector<Rgba8> rgba;
    std::vector<uint8_t> have;
};

void PaintableTexture::Start() { Prepare(); }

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

bool PaintableTexture::Prepare() {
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
                Rgba8* px = texture_->data();
                for (int y = 0; y < res; ++y)
                    for (int x = 0; x < res; ++x)
                        px[static_cast<size_t>(y) * res + x] =
                            ToRgba8(source->Sample({(x + 0.5f) / res, (y + 0.5f) / res}));
                texture_->Touch();
            }
        }
        mat.SetTexture(textureProperty, texture_);
    }
    if (baked_mesh_ != mesh.get() || baked_version_ != mesh->version || baked_mesh_alive_.expired()) {
        map_.Bake(*mesh, texture_->width(), texture_->height());
        baked_mesh_ = mesh.get();
        baked_version_ = mesh->version;
        baked_mesh_alive_ = mesh;
        sources_.clear();
    }
    return true;
}

PaintableTexture::SourceCache* PaintableTexture::SourceFor(const std::shared_ptr<Texture2D>& tex) {
    for (size_t i = 0; i < sources_.size(); ++i) {
        SourceCache& s = *sources_[i];
        if (s.tex == tex.get() && !s.alive.expired() && s.version == tex->version()) {
            if (i != 0) std::rotate(sources_.begin(), sources_.begin() + i, sources_.begin() + i + 1);
            return sources_.front().get();
        }
    }
    std::shared_ptr<SourceCache> s;
    if (sources_.size() >= 2) {
        s = sources_.back();
        sources_.pop_back();
    } else {
        s = std::make_shared<SourceCache>();
    }
    const size_t n = static_cast<size_t>(texture_->width()) * texture_->height();
    s->tex = tex.get();
    s->alive = tex;
    s->version = tex->version();
    s->rgba.resize(n);
    s->have.assign(n, 0);
    sources_.insert(sources_.begin(), s);
    return s.get();
}

namespace {

// Everything one stroke needs per texel, worked out once per stroke.
struct StrokeSetup {
    glm::mat3 L;        // object -> world, linear part
    Vec3 c;             // centre in object space
    float r, r2;        // world radius
    float s2 = 1;       // squared scale when isotropic (object distance * s = world distance)
    float inner2;       // squared radius of the full-strength core, world
    float hardness, opacity;
    float mask[4];
    bool fullMask;
    int col255[4];
    bool white;         // colour (1, 1, 1, 1): the target is the sample itself
    Rgba8 plain;        // target without a texture
    int W, H;
};

template <bool kIso>
inline int PaintRange(const StrokeSetup& k, const TexelMap::Texel* t, const TexelMap::Texel* end, Rgba8* px,
                      const Texture2D* srcTex, Rgba8* cache, uint8_t* have) {
    int changed = 0;
    for (; t != end; ++t) {
        float dist2;
        if constexpr (kIso) {
            const Vec3 d = t->position - k.c;
            dist2 = glm::dot(d, d) * k.s2;
        } else {
            const Vec3 d = k.L * (t->position - k.c);
            dist2 = glm::dot(d, d);
        }
        if (dist2 >= k.r2) continue;
        const uint32_t idx = t->index & TexelMap::kIndexMask;
        Rgba8 target = k.plain;
        if (srcTex) {
            if (!have[idx]) {
                const int x = static_cast<int>(idx % k.W), y = static_cast<int>(idx / k.W);
                cache[idx] = ToRgba8(srcTex->Sample({(x + 0.5f) / k.W, (y + 0.5f) / k.H}));
                have[idx] = 1;
            }
            target = cache[idx];
            if (!k.white) {
                target.r = static_cast<uint8_t>((target.r * k.col255[0] + 127) / 255);
                target.g = static_cast<uint8_t>((target.g * k.col255[1] + 127) / 255);
                target.b = static_cast<uint8_t>((target.b * k.col255[2] + 127) / 255);
                target.a = static_cast<uint8_t>((target.a * k.col255[3] + 127) / 255);
            }
        }
        const Rgba8 old = px[idx];
        if (k.fullMask && Pack(old) == Pack(target)) continue;  // already painted
        const float strength =
            (dist2 <= k.inner2 ? 1.f : StrokeFalloff(std::sqrt(dist2), k.r, k.hardness)) * k.opacity;
        if (strength <= 0) continue;
        Rgba8 now;
        if (k.fullMask) {
            if (strength >= 1.f) {
                now = target;
            } else {
                const int w = static_cast<int>(strength * 256.f + 0.5f);
                now = {Towards(old.r, target.r, w), Towards(old.g, target.g, w), Towards(old.b, target.b, w),
                       Towards(old.a, target.a, w)};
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
    }
    return changed;
}

}  // namespace

template <bool kUseGrid>
int PaintableTexture::PaintImpl(const PaintStroke& s) {
    if (s.radius <= 0 || s.opacity <= 0 || !Prepare() || map_.empty()) return 0;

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
    k.mask[0] = Clamp01(b.channelMask.x);
    k.mask[1] = Clamp01(b.channelMask.y);
    k.mask[2] = Clamp01(b.channelMask.z);
    k.mask[3] = Clamp01(b.channelMask.w);
    k.fullMask = k.mask[0] == 1 && k.mask[1] == 1 && k.mask[2] == 1 && k.mask[3] == 1;
    const Rgba8 col8 = ToRgba8(b.color);
    k.col255[0] = col8.r;
    k.col255[1] = col8.g;
    k.col255[2] = col8.b;
    k.col255[3] = col8.a;
    k.white = col8 == Rgba8{255, 255, 255, 255};
    k.plain = col8;
    k.W = texture_->width();
    k.H = texture_->height();

    SourceCache* src = b.texture ? SourceFor(b.texture) : nullptr;
    const Texture2D* srcTex = b.texture.get();
    Rgba8* cache = src ? src->rgba.data() : nullptr;
    uint8_t* have = src ? src->have.data() : nullptr;
    Rgba8* px = texture_->data();
    int changed = 0;
    auto range = [&](const TexelMap::Texel* t, const TexelMap::Texel* e) {
        changed += iso ? PaintRange<true>(k, t, e, px, srcTex, cache, have)
                       : PaintRange<false>(k, t, e, px, srcTex, cache, have);
    };
    if constexpr (kUseGrid) {
        map_.ForEachInBox(
            k.c - half, k.c + half,
            [&](const Vec3& lo, const Vec3& hi) {
                const Vec3 q = glm::clamp(k.c, lo, hi) - k.c;
                return glm::dot(q, q) * shrink * shrink < k.r2;
            },
            range);
    } else {
        range(map_.texels().data(), map_.texels().data() + map_.texels().size());
    }
    if (changed > 0) texture_->Touch();
    return changed;
}

int PaintableTexture::Paint(const PaintStroke& s) { return PaintImpl<true>(s); }
int PaintableTexture::PaintNaive(const PaintStroke& s) { return PaintImpl<false>(s); }

}  // namespace eng
