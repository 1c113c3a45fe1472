#include "platform/render/graphics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "platform/core/log.h"

namespace eng::Graphics {
namespace {

// The drawing matrix: which coordinate the target's left/right/bottom/top
// edges have.
struct PixelMatrix {
    float left = 0, right = 1, bottom = 0, top = 1;
};

RenderTexture* g_active = nullptr;
PixelMatrix g_matrix;
std::vector<PixelMatrix> g_saved;

// Nearest texel at texture coordinates (v from the bottom), clamped to the edges.
Rgba8 Nearest(const Texture2D& t, float u, float v) {
    const int x = std::clamp(static_cast<int>(std::floor(u * static_cast<float>(t.width()))), 0, t.width() - 1);
    const int y = std::clamp(static_cast<int>(std::floor(v * static_cast<float>(t.height()))), 0, t.height() - 1);
    return t.data()[static_cast<size_t>(y) * static_cast<size_t>(t.width()) + static_cast<size_t>(x)];
}

uint8_t AddSaturated(uint8_t a, int b) { return static_cast<uint8_t>(std::clamp(static_cast<int>(a) + b, 0, 255)); }

// One target pixel: `stamp` is the drawn texture's texel, `uv` where it was
// read (0..1 over the rectangle, v from the rectangle's bottom).
using Rule = std::function<Rgba8(Rgba8 previous, Rgba8 stamp, float u, float v)>;

Rule MakeRule(const Material& m) {
    if (m.shader == "indent-stamp") {
        // Deepen what the map held before this stamp (read through _SurfaceTex
        // at the rectangle's place) by the stamp's value.
        std::shared_ptr<Texture2D> surface = m.GetTexture("_SurfaceTex");
        const Vec4 src = m.GetVector("_SourceTexCoords");
        const float strength = m.HasProperty("_Strength") ? m.GetFloat("_Strength") : 1.f;
        return [surface, src, strength](Rgba8 previous, Rgba8 stamp, float u, float v) {
            Rgba8 base = surface ? Nearest(*surface, src.x + u * src.z, src.y + v * src.w) : previous;
            const int add = static_cast<int>(std::lround(stamp.r * (stamp.a / 255.f) * strength));
            return Rgba8{AddSaturated(base.r, add), AddSaturated(base.g, add), AddSaturated(base.b, add), 255};
        };
    }
    if (m.shader != "unlit") {
        static std::set<std::string> warned;
        if (warned.insert(m.shader).second)
            log::Warning("Graphics::DrawTexture: shader '" + m.shader +
                         "' has no rule for drawing into a render texture; drawing it as 'unlit'");
    }
    const Color tint = m.HasProperty("_Color") ? m.GetColor("_Color") : Color(1, 1, 1, 1);
    return [tint](Rgba8 previous, Rgba8 stamp, float, float) {
        Color s = ToColor(stamp), p = ToColor(previous);
        s = Color(s.r * tint.r, s.g * tint.g, s.b * tint.b, s.a * tint.a);
        const float a = s.a;
        return ToRgba8(Color(s.r * a + p.r * (1 - a), s.g * a + p.g * (1 - a), s.b * a + p.b * (1 - a),
                             a + p.a * (1 - a)));
    };
}

}  // namespace

void Blit(const Texture2D& source, RenderTexture& target) { target.Blit(source); }

void SetActive(RenderTexture* target) { g_active = target; }
RenderTexture* Active() { return g_active; }

void LoadPixelMatrix(float left, float right, float bottom, float top) { g_matrix = {left, right, bottom, top}; }
void PushMatrix() { g_saved.push_back(g_matrix); }
void PopMatrix() {
    if (g_saved.empty()) {
        log::Error("Graphics::PopMatrix without a matching PushMatrix");
        return;
    }
    g_matrix = g_saved.back();
    g_saved.pop_back();
}

void DrawTexture(const PixelRect& rect, const Texture2D& texture, const Material& material) {
    RenderTexture* target = g_active;
    if (!target || rect.width == 0 || rect.height == 0) return;
    const float W = static_cast<float>(target->width()), H = static_cast<float>(target->height());
    const float sx = g_matrix.right - g_matrix.left, sy = g_matrix.top - g_matrix.bottom;
    if (sx == 0 || sy == 0) return;
    // Matrix units -> target pixels (x from the left, y from the bottom).
    auto to_px = [&](float x, float y) {
        return Vec2{(x - g_matrix.left) / sx * W, (y - g_matrix.bottom) / sy * H};
    };
    const Vec2 a = to_px(rect.x, rect.y), b = to_px(rect.x + rect.width, rect.y + rect.height);
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // Pixels whose centres lie inside, clipped to the target.
    const int px0 = std::max(0, static_cast<int>(std::ceil(x0 - 0.5f)));
    const int px1 = std::min(target->width() - 1, static_cast<int>(std::ceil(x1 - 0.5f)) - 1);
    const int py0 = std::max(0, static_cast<int>(std::ceil(y0 - 0.5f)));
    const int py1 = std::min(target->height() - 1, static_cast<int>(std::ceil(y1 - 0.5f)) - 1);
    if (px0 > px1 || py0 > py1) return;
    const Rule rule = MakeRule(material);
    // The texture is drawn upright whatever the matrix's orientation: u runs
    // left to right and v bottom to top over the rectangle, as on the screen.
    Rgba8* pixels = target->data();
    for (int py = py0; py <= py1; ++py) {
        const float v = ((static_cast<float>(py) + 0.5f) - y0) / (y1 - y0);
        for (int px = px0; px <= px1; ++px) {
            const float u = ((static_cast<float>(px) + 0.5f) - x0) / (x1 - x0);
            Rgba8& out = pixels[static_cast<size_t>(py) * static_cast<size_t>(target->width()) + static_cast<size_t>(px)];
            out = rule(out, Nearest(texture, u, v), u, v);
        }
    }
    target->Touch();
}

}  // namespace eng::Graphics
