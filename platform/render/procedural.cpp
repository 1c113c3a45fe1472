/*
 * Turns a text id such as tex/camo/forest/7 into a texture. Make splits and checks the id, then
 * stores a small closure that calls one of the generators when the pixels are first needed. The
 * pattern generators compute a colour per texel, many from tiling noise, while CardFace paints
 * signed-distance shapes back to front on a Canvas. Randomness comes from hashing coordinates and
 * seeds, with no stored state, so the same arguments give the same pixels. The width and height
 * that Make declares up front must match what the generator later returns.
 */
#include "platform/render/procedural.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace eng::procedural {

namespace {

constexpr float kPi = 3.14159265358979f;

// Sizes of the generated textures, known before their pixels are made.
constexpr int kDefaultSize = 256, kSolidSize = 4, kGradientSize = 64;
// CardFace places its shapes at fixed pixel positions, so changing these two numbers does not
// rescale the layout.
constexpr int kCardWidth = 256, kCardHeight = 160;
// The clamped cell count is the lower bound for the size, so a cell is at least one texel wide:
// 100 cells at size 64 give 100 texels. Make and Checker share this so that the declared and real
// sizes agree.
int CheckerSize(int cells, int size) { return std::clamp(size, std::clamp(cells, 1, 256), 4096); }
// One count is a pair of bands, hence the factor 2: 200 stripes at size 256 give 400 rows, one per
// band.
int StripesSize(int count, int size) { return std::clamp(size, 2 * std::clamp(count, 1, 256), 4096); }

// ---------------------------------------------------------------- noise

uint32_t Hash(uint32_t x, uint32_t y, uint32_t s) {
    // Unsigned arithmetic wraps by definition, so large inputs are fine. The added constant keeps
    // input (0, 0, 0) from staying 0 through the multiply and shift steps below.
    uint32_t h = x * 374761393u + y * 668265263u + s * 2246822519u + 0x9e3779b9u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return h;
}
// Keeps the low 24 bits, which a float holds exactly, so the result lies in 0..1 and never reaches
// 1.
float Hash01(uint32_t x, uint32_t y, uint32_t s) {
    return static_cast<float>(Hash(x, y, s) & 0xffffffu) / 16777216.f;
}

// The % operator keeps the sign of a, so -1 % 4 is -1; adding m turns it into 3. Needs m > 0.
int Mod(int a, int m) {
    const int r = a % m;
    return r < 0 ? r + m : r;
}
// The slope is zero at t = 0 and t = 1, so neighbouring noise cells join without a visible crease.
float Smooth(float t) {
    return t * t * (3 - 2 * t);
}

// Value noise on a lattice that repeats every `period` cells; x, y in cells.
float ValueNoise(float x, float y, int period, uint32_t seed) {
    // Uses floor, not a plain cast, because warped coordinates can be slightly negative: -0.2 must
    // give cell -1 with offset 0.8, where a cast would give cell 0 with offset -0.2.
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float tx = Smooth(x - x0), ty = Smooth(y - y0);
    // The lattice corners wrapped into 0..period-1 (one division per axis).
    const int i0 = Mod(x0, period), j0 = Mod(y0, period);
    // The cell after the last is the first: with period 4 and x = 3.5 the corners are 3 and 0,
    // which makes the right edge blend into the left.
    const int i1 = i0 + 1 == period ? 0 : i0 + 1, j1 = j0 + 1 == period ? 0 : j0 + 1;
    auto L = [&](int i, int j) { return Hash01(static_cast<uint32_t>(i), static_cast<uint32_t>(j), seed); };
    float a = L(i0, j0), b = L(i1, j0), c = L(i0, j1), d = L(i1, j1);
    return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

// Fractal noise over the unit square, tiling; about 0..1 with mean 0.5.
float Fbm(float u, float v, int base_period, int octaves, uint32_t seed) {
    // Each octave doubles the frequency and halves the weight. Position and period scale together,
    // so each octave still tiles over the unit square. Dividing by the summed weights (0.875 for
    // three octaves) keeps the result in the range of a single octave; octaves must be at least 1,
    // or this is 0 / 0.
    float sum = 0, amp = 0.5f, norm = 0;
    int period = base_period;
    for (int o = 0; o < octaves; ++o) {
        // The seed step gives each octave its own lattice values; with a shared seed the octaves
        // would repeat the same values at their common lattice indices.
        sum += amp * ValueNoise(u * period, v * period, period, seed + static_cast<uint32_t>(o) * 7919u);
        norm += amp;
        amp *= 0.5f;
        period *= 2;
    }
    return sum / norm;
}

// Needs e0 and e1 to differ. Inputs outside the edges clamp to 0 or 1; with edges 0.38 and 0.7, an
// x of 0.54 is halfway and gives 0.5.
float SmoothStep(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Alpha is mixed too, so callers that darken an opaque colour mix with black at alpha 1 to keep it
// opaque.
Color Mix(const Color& a, const Color& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// Takes 0xRRGGBB: 0x2f6fd6 becomes 47/255, 111/255, 214/255. Opacity is separate and is not read
// from the top byte.
Color Hex(uint32_t rgb, float a = 1) {
    return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, a};
}

// Fills a square texture from `f(u, v)` at texel centres (row 0 = v near 0).
template <class F>
std::shared_ptr<Texture2D> Generate(int w, int h, F&& f) {
    // Width and height may differ. With w = 4, u is 0.125, 0.375, 0.625 and 0.875, so the step
    // across the wrap equals the steps inside and tiling noise shows no seam. The callback runs
    // before this returns, so lambdas may capture the caller's locals by reference.
    auto t = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->SetPixel(x, y, ToRgba8(f((x + 0.5f) / w, (y + 0.5f) / h, x, y)));
    return t;
}

// ---------------------------------------------------------------- 2D shapes (card faces)

// A float RGBA canvas with the origin at the top-left, y down (pixels).
class Canvas {
  public:
    // Starts fully transparent, which is why the area outside the card's rounded corners keeps
    // alpha 0.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, Color(0, 0, 0, 0)) {}
    // Paints `c` where the signed distance (pixels, < 0 inside) says, anti-aliased.
    void Fill(const std::function<float(Vec2)>& sdf, const Color& c, const Vec4& box = Vec4(-1)) {
        // The box only limits which pixels are visited, and a shape that reaches beyond it is cut
        // off. A negative box.x, as in the default, means the whole canvas.
        int x0 = 0, y0 = 0, x1 = w_, y1 = h_;
        if (box.x >= 0) {
            // The few extra pixels on each side make room for truncation to int and for the soft
            // edge, which reaches half a pixel outside the shape.
            x0 = std::max(0, static_cast<int>(box.x) - 2), y0 = std::max(0, static_cast<int>(box.y) - 2);
            x1 = std::min(w_, static_cast<int>(box.z) + 3), y1 = std::min(h_, static_cast<int>(box.w) + 3);
        }
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // Coverage ramps over one pixel across the outline: distance 0 gives 0.5, -0.25
                // gives 0.75, -0.5 or less gives 1, and 0.5 or more gives 0.
                float cov = Clamp01(0.5f - sdf({x + 0.5f, y + 0.5f}));
                if (cov <= 0) continue;
                Over(px_[static_cast<size_t>(y) * w_ + x], c, cov * c.a);
            }
        }
    }
    std::shared_ptr<Texture2D> ToTexture() const {
        auto t = std::make_shared<Texture2D>(w_, h_);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                t->SetPixel(x, h_ - 1 - y, ToRgba8(px_[static_cast<size_t>(y) * w_ + x]));
        return t;
    }
    int width() const { return w_; }
    int height() const { return h_; }

  private:
    static void Over(Color& dst, const Color& src, float a) {
        // Source-over blending with colours not premultiplied by alpha. Dividing by out_a undoes
        // the weighting: half-covered red over an empty pixel stays full red at alpha 0.5 instead
        // of turning dark. The early return avoids 0 / 0 when both are transparent.
        float out_a = a + dst.a * (1 - a);
        if (out_a <= 0) return;
        auto ch = [&](float s, float d) { return (s * a + d * dst.a * (1 - a)) / out_a; };
        dst = {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), out_a};
    }
    int w_, h_;
    // Row by row from the top; pixel (x, y) is at y * w_ + x.
    std::vector<Color> px_;
};

// `half` includes the rounded corners. The box is shrunk by r and the distance then reduced by r:
// with half (10, 5) and r = 2, a point 13 to the right of the centre gives q = (5, -3), then 5 + 0
// - 2 = 3 pixels outside. The second term supplies the negative distance inside.
float SdRoundBox(Vec2 p, Vec2 centre, Vec2 half, float r) {
    Vec2 q = glm::abs(p - centre) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
float SdCircle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}
// An approximation: zero on the outline and right in sign, but short along the longer axis. With
// radii (36, 30), a point 3 pixels past the long end gives (39/36 - 1) * 30 = 2.5. Both radii must
// be nonzero.
float SdEllipse(Vec2 p, Vec2 c, Vec2 r) {
    Vec2 q = (p - c) / r;
    float k = glm::length(q);
    return (k - 1) * std::min(r.x, r.y);
}
// Signed distance to a closed polygon (even-odd inside test).
float SdPolygon(Vec2 p, const std::vector<Vec2>& v) {
    // Works on squared distances and takes one root at the end. Reads v[0] first, so the polygon
    // needs at least one vertex.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vec2 e = v[j] - v[i], w = p - v[i];
        // Vector from the nearest point of this edge to p; the clamp keeps that point between the
        // two ends. Two equal neighbouring vertices would make this 0 / 0.
        Vec2 b = w - e * Clamp01(glm::dot(w, e) / glm::dot(e, e));
        d = std::min(d, glm::dot(b, b));
        // Flips the sign for each edge crossed by a horizontal ray from p. One end of the y range
        // is inclusive and the other exclusive, so a ray through a shared vertex does not count it
        // twice for edges that continue past it.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
// Box in the order Canvas::Fill expects: left, top, right, bottom.
Vec4 Around(Vec2 c, float r) {
    return {c.x - r, c.y - r, c.x + r, c.y + r};
}

// Colours are 0xRRGGBB: the title band, the card body, and the thin rule under the band.
struct CardStyle {
    const char* name;
    uint32_t header, background, accent;
};
// Both CardStyles() and CardFace read this table, so a new row is accepted in ids without further
// changes.
const CardStyle kCardStyles[] = {
    {"blue", 0x2f6fd6, 0xeef4ff, 0x1d4ea3}, {"green", 0x2e9e5b, 0xeefaf2, 0x1f7040},
    {"red", 0xd64545, 0xfff0f0, 0x9c2a2a},  {"gold", 0xd69a2f, 0xfff8e8, 0x9c6b17},
    {"grey", 0x6b7380, 0xf2f3f5, 0x474d57},
};

// ---------------------------------------------------------------- camouflage

struct CamoPalette {
    const char* name;
    uint32_t colors[4];  // base first, then layers from back to front
};
// Camo also compares the names "tiger" and "digital" to choose a different pattern, so renaming
// those rows changes how they are drawn. The tiger pattern uses colours 0, 2 and 3 and skips 1.
const CamoPalette kCamo[] = {
    {"forest", {0x5b6b35, 0x3b4a26, 0x8a8453, 0x23281a}},
    {"desert", {0xc8b08a, 0xa68a5e, 0xe0cfa8, 0x6e5a3c}},
    {"urban", {0x8a8d91, 0x5e6166, 0xb7babd, 0x33363a}},
    {"snow", {0xe9edf0, 0xc3c9cf, 0x9aa3ab, 0x5d666e}},
    {"jungle", {0x2f6a31, 0x1d3f1f, 0x6a9a3c, 0x3d2b1a}},
    {"navy", {0x2b3a55, 0x1b2538, 0x4b6590, 0x0f1520}},
    {"pink", {0xf4a6c6, 0xe56b9f, 0xffd3e5, 0xa8436f}},
    {"tiger", {0xd98a2b, 0xb86a1c, 0xf0b25a, 0x1a1410}},
    {"digital", {0x7d8a6a, 0x55624a, 0xa8ad8c, 0x2e3528}},
};

// ---------------------------------------------------------------- id parsing

std::vector<std::string> Split(const std::string& s) {
    // Empty parts are kept, so "metal/" gives "metal" and "", and the result has at least one
    // element even for an empty string. Make relies on that when it reads a[0].
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t slash = s.find('/', start);
        // At the last part slash is npos, and npos - start is still longer than what is left, so
        // substr takes the rest.
        parts.push_back(s.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Accepts only a string that is a number from end to end: "", "8x", " 8" and values too big for
// int fail. On failure `out` is left alone, so a caller's default survives.
bool ParseInt(const std::string& s, int lo, int hi, int& out) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

// As ParseInt, but for the full 32-bit unsigned range: "-1" and "4294967296" are rejected rather
// than wrapped.
bool ParseSeed(const std::string& s, uint32_t& out) {
    uint32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    out = v;
    return true;
}

}  // namespace

// Takes 6 or 8 hex digits in either case, with no prefix. `out` is written only on success.
bool ParseHexColor(const std::string& hex, Rgba8& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    uint32_t v = 0;
    for (char c : hex) {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0) return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    // Six digits get an opaque alpha in the low byte: 2f6fd6 becomes 0x2f6fd6ff, so both forms
    // unpack the same way below. Eight digits fill the 32 bits exactly.
    if (hex.size() == 6) v = (v << 8) | 0xff;
    out = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
           static_cast<uint8_t>(v)};
    return true;
}

const std::vector<std::string>& CamoPalettes() {
    // Built once, on the first call, in table order. The reference stays valid for later callers
    // because the list is static.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& p : kCamo) n.push_back(p.name);
        return n;
    }();
    return names;
}

const std::vector<std::string>& CardStyles() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& s : kCardStyles) n.push_back(s.name);
        return n;
    }();
    return names;
}

std::shared_ptr<Texture2D> Solid(Rgba8 c, int size) {
    // The lower limit means a zero or negative size still yields one texel.
    size = std::clamp(size, 1, 4096);
    return std::make_shared<Texture2D>(size, size, c);
}

std::shared_ptr<Texture2D> Checker(Rgba8 a, Rgba8 b, int cells, int size) {
    size = CheckerSize(cells, size);
    cells = std::clamp(cells, 1, 256);
    // Integer division finds the cell: with 8 cells in 256 texels, x = 31 is cell 0 and x = 32 is
    // cell 1. An even sum of column and row takes colour a. An even cell count tiles; an odd one
    // puts equal colours side by side at the wrap.
    auto t = std::make_shared<Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            t->SetPixel(x, y, ((x * cells / size) + (y * cells / size)) % 2 ? b : a);
    return t;
}

std::shared_ptr<Texture2D> Stripes(Rgba8 a, Rgba8 b, int count, int size) {
    size = StripesSize(count, size);
    count = std::clamp(count, 1, 256);
    // Bands run horizontally because only y matters. With count 8 and size 256 there are 16 bands
    // of 16 rows, starting with a at row 0; the number of bands is even, so the pattern tiles.
    auto t = std::make_shared<Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel(x, y, (y * 2 * count / size) % 2 ? b : a);
    return t;
}

// A soft round dab: grey level 1 at the centre falling smoothly to 0 at the edge
// (a dent stamp), alpha 255.
std::shared_ptr<Texture2D> Radial(int size) {
    // The size is used as given, unlike in the other generators; Make admits only 2..256.
    auto t = std::make_shared<Texture2D>(size, size, Rgba8{0, 0, 0, 255});
    const float c = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f - c) / c, dy = (y + 0.5f - c) / c;
            // Without the limit of 1 the corners would brighten again: at r = 1.41 the falloff
            // formula below gives about 0.66 instead of 0.
            const float r = std::min(1.f, std::sqrt(dx * dx + dy * dy));
            const float k = 1.f - r * r * (3.f - 2.f * r);  // smoothstep falloff
            const auto g = static_cast<uint8_t>(std::lround(k * 255.f));
            t->SetPixel(x, y, {g, g, g, 255});
        }
    return t;
}

std::shared_ptr<Texture2D> Gradient(Rgba8 bottom, Rgba8 top, int size) {
    // v grows from row 0 upwards, so `bottom` fills the low rows. Texel centres are sampled, so
    // the end rows come close to the two colours without quite reaching them.
    Color b = ToColor(bottom), t = ToColor(top);
    return Generate(std::clamp(size, 2, 1024), std::clamp(size, 2, 1024),
                    [&](float, float v, int, int) { return Mix(b, t, v); });
}

std::shared_ptr<Texture2D> Noise(uint32_t seed, int size) {
    size = std::clamp(size, 8, 2048);
    return Generate(size, size, [&](float u, float v, int, int) {
        // Five octaves from 4 cells up to 64 cells across. The next line maps 0..1 to grey
        // 0.25..0.85, which avoids pure black and white.
        float n = Fbm(u, v, 4, 5, seed);
        float g = 0.25f + 0.6f * n;
        return Color(g, g, g, 1);
    });
}

std::shared_ptr<Texture2D> Metal(Rgba8 tint, int size) {
    size = std::clamp(size, 8, 2048);
    Color base = ToColor(tint);
    return Generate(size, size, [&](float u, float v, int, int y) {
        // Fine horizontal brushing plus a broad, soft variation.
        float streak = ValueNoise(u * 6.f, static_cast<float>(y) * 0.9f, 6, 911u) - 0.5f;
        float broad = Fbm(u, v, 2, 3, 313u) - 0.5f;
        // Both terms are centred on 0 and at most 0.5 either way, so brightness stays between 0.87
        // and 1.13 times the tint.
        float k = 1.f + 0.10f * streak + 0.16f * broad;
        return Color(base.r * k, base.g * k, base.b * k, 1);
    });
}

std::shared_ptr<Texture2D> Camo(const std::string& palette, uint32_t seed, int size) {
    const CamoPalette* pal = nullptr;
    for (const auto& p : kCamo)
        if (palette == p.name) pal = &p;
    // Make checks the palette before it builds the closure, so this null is for direct callers
    // with an unknown name.
    if (!pal) return nullptr;
    size = std::clamp(size, 16, 2048);
    Color c[4];
    for (int i = 0; i < 4; ++i) c[i] = Hex(pal->colors[i]);
    const bool digital = palette == "digital";
    const bool tiger = palette == "tiger";
    return Generate(size, size, [&](float u, float v, int, int) {
        if (digital) {  // square "pixels" of 1/48 of the texture
            // Moves the sample point to the centre of its block, so every texel in a block gets
            // the same noise: u = 0.5 becomes 24.5 / 48. This has to come before the grain, or the
            // blocks would not be flat.
            u = (std::floor(u * 48) + 0.5f) / 48;
            v = (std::floor(v * 48) + 0.5f) / 48;
        }
        // A little grain in every pattern, so flat areas do not look plastic.
        float grain = 1.f + 0.05f * (Fbm(u, v, 32, 2, seed + 77u) - 0.5f);
        Color out = c[0];
        if (tiger) {
            float warp = Fbm(u, v, 3, 4, seed + 5u);
            // Five stripes across, bent by up to 1.6 cycles of noise. The 5 must stay a whole
            // number for the stripes to meet at the left and right edges.
            float band = std::sin((u * 5 + warp * 1.6f) * 2 * kPi);
            out = Mix(c[0], c[2], SmoothStep(0.2f, 0.9f, Fbm(u, v, 2, 3, seed + 9u)));
            // Dark where the sine is above about 0.6, which is roughly 30% of each cycle.
            out = Mix(out, c[3], SmoothStep(0.55f, 0.65f, band));
        } else {
            // The limits rise, so later layers cover less area. Noise centres on 0.5, so the first
            // layer takes about half the surface and the next ones paint over it in turn.
            const float thresholds[3] = {0.50f, 0.53f, 0.56f};
            for (int layer = 0; layer < 3; ++layer) {
                // A separate seed per layer keeps the blobs from nesting inside each other.
                // Overflow wraps harmlessly in unsigned arithmetic.
                uint32_t s = seed * 131u + static_cast<uint32_t>(layer) * 1013u;
                // Domain warp for organic blob edges.
                float wu = u + 0.06f * (Fbm(u, v, 3, 2, s + 17u) - 0.5f);
                float wv = v + 0.06f * (Fbm(u, v, 3, 2, s + 29u) - 0.5f);
                float f = Fbm(wu, wv, 3, 4, s);
                // Blocks get a nearly hard limit, so few end up in a mixed colour; the smooth
                // patterns blend over a wider range.
                float edge = digital ? 0.0005f : 0.008f;
                out =
                    Mix(out, c[layer + 1], SmoothStep(thresholds[layer] - edge, thresholds[layer] + edge, f));
            }
        }
        return Color(out.r * grain, out.g * grain, out.b * grain, 1);
    });
}

std::shared_ptr<Texture2D> Grime(uint32_t seed, int size) {
    size = std::clamp(size, 16, 2048);
    Color dark = Hex(0x2e2217), light = Hex(0x6a5538);
    return Generate(size, size, [&](float u, float v, int x, int y) {
        // One noise decides where the grime lies and another, with a shifted seed, how light it
        // is, so the two do not follow each other.
        float f = Fbm(u, v, 4, 5, seed);
        float tone = Fbm(u, v, 8, 3, seed + 3u);
        float speck =
            Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed + 11u) > 0.985f ? 0.5f : 0.f;
        // Alpha holds the amount of grime. A noise of 0.54 gives 0.5 * 0.92 = 0.46; a speck adds
        // 0.5, and the clamp holds the sum at 1.
        float a = Clamp01(SmoothStep(0.38f, 0.7f, f) * 0.92f + speck);
        Color col = Mix(dark, light, tone);
        col.a = a;
        return col;
    });
}

std::shared_ptr<Texture2D> Dirt(uint32_t seed, int size) {
    size = std::clamp(size, 16, 2048);
    Color mud = Hex(0x5a4630), dry = Hex(0x8a7350), grease = Hex(0x1c1712);
    return Generate(size, size, [&](float u, float v, int, int) {
        Color col = Mix(mud, dry, SmoothStep(0.35f, 0.75f, Fbm(u, v, 4, 5, seed)));
        // Both axes have the same scale and only two base cells, so this gives broad patches, not
        // lines. They cover the dirt by at most 80%, letting some of it show through.
        float streak = Fbm(u * 1.f, v, 2, 4, seed + 41u);
        col = Mix(col, grease, SmoothStep(0.55f, 0.72f, streak) * 0.8f);
        return col;
    });
}

// Later shapes cover earlier ones, so the order of the Fill calls is the layering. An unknown
// style returns null. `portrait` may be null and is read only during the call.
std::shared_ptr<Texture2D> CardFace(const std::string& style, CardBadge badge, uint32_t seed,
                                    const CardPortrait* portrait) {
    const CardStyle* st = nullptr;
    for (const auto& s : kCardStyles)
        if (style == s.name) st = &s;
    if (!st) return nullptr;
    const int W = kCardWidth, H = kCardHeight;
    Canvas cv(W, H);
    // A repeatable choice in 0..n-1. The salt separates the choices: the same salt and n give the
    // same answer anywhere in this function, and adding a pick with a new salt leaves the others
    // unchanged. n must be above 0.
    auto pick = [&](uint32_t salt, int n) {
        return static_cast<int>(Hash(seed, salt, 4242u) % static_cast<uint32_t>(n));
    };
    const Color header = Hex(st->header), bg = Hex(st->background), accent = Hex(st->accent);
    // The card is one pixel smaller than the canvas on each side, leaving room for its soft edge.
    const Vec2 card_c{W * 0.5f, H * 0.5f}, card_h{W * 0.5f - 1, H * 0.5f - 1};
    const float card_r = 16;
    auto card = [&](Vec2 p) { return SdRoundBox(p, card_c, card_h, card_r); };

    // Body, header band (clipped to the card), a thin rule under it.
    cv.Fill(card, bg);
    // The larger of two distances is the overlap of two shapes, here the card and everything above
    // y = 34. The rule on the next line covers y = 34 to 37 in the same way.
    cv.Fill([&](Vec2 p) { return std::max(card(p), p.y - 34.f); }, header);
    cv.Fill([&](Vec2 p) { return std::max(card(p), std::abs(p.y - 35.5f) - 1.5f); }, accent);
    // Header text: a bold title bar and a small one (left blank for the
    // caller's own title on a portrait card).
    if (!portrait) {
        cv.Fill([&](Vec2 p) { return SdRoundBox(p, {70, 17}, {52, 6}, 6); }, Color(1, 1, 1, 0.95f));
        cv.Fill([&](Vec2 p) { return SdRoundBox(p, {160, 17}, {28, 4}, 4); }, Color(1, 1, 1, 0.6f));
    }

    // Photo: a soft backdrop, shoulders (shirt), neck, head, hair.
    const Vec2 ph_c{58, 97}, ph_h{38, 48};
    auto photo = [&](Vec2 p) { return SdRoundBox(p, ph_c, ph_h, 6); };
    // The pick calls below repeat the lengths of these arrays, so adding or removing a colour
    // means changing the matching number too.
    const uint32_t backdrops[] = {0xcfdbe8, 0xd9e4d2, 0xe6dccf, 0xd6d2e6};
    const uint32_t skins[] = {0xf1c7a5, 0xe0ac84, 0xc68a62, 0x9a6644, 0x6e472e};
    const uint32_t hairs[] = {0x2a1d14, 0x5a3b22, 0xa0703c, 0xd8b36a, 0x8c8c8c, 0x1a1a1a};
    const uint32_t shirts[] = {0x3a4a6b, 0x5b6b35, 0x8a3a3a, 0x44505c, 0x2f6f7a};
    Color backdrop = Hex(backdrops[pick(1, 4)]);
    cv.Fill(photo, Hex(0xffffff));
    // Three pixels smaller than the white shape beneath, which leaves a white frame.
    cv.Fill([&](Vec2 p) { return SdRoundBox(p, ph_c, ph_h - Vec2(3), 4); }, backdrop);
    // Vignette in the backdrop, for a photographic feel.
    cv.Fill([&](Vec2 p) { return std::max(SdRoundBox(p, ph_c, ph_h - Vec2(3), 4), -(p.y - 118.f)); },
            Color(0, 0, 0, 0.08f));
    auto inside_photo = [&](float d, Vec2 p) { return std::max(d, SdRoundBox(p, ph_c, ph_h - Vec2(3), 4)); };
    Color skin = Hex(skins[pick(2, 5)]), hair = Hex(hairs[pick(3, 6)]), shirt = Hex(shirts[pick(4, 5)]);
    // Only the colours are replaced. Head size and hair length still come from the seed, so a
    // portrait and a plain card with the same seed share them.
    if (portrait) {
        skin = ToColor(portrait->skin);
        hair = ToColor(portrait->hair);
        shirt = ToColor(portrait->shirt);
    }
    Vec2 head{ph_c.x, ph_c.y - 10};
    float head_r = 17.f + pick(5, 3);
    cv.Fill([&](Vec2 p) { return inside_photo(SdEllipse(p, {ph_c.x, ph_c.y + 50}, {36, 30}), p); }, shirt);
    // The neck is painted before the head, which hides its upper end, and is 12% darker so that
    // the chin stands out.
    cv.Fill(
        [&](Vec2 p) {
            return inside_photo(SdRoundBox(p, {head.x, head.y + head_r + 4}, {7, 9}, 3), p);
        },
        Mix(skin, Color(0, 0, 0, 1), 0.12f));
    cv.Fill(
        [&](Vec2 p) {
            return SdEllipse(p, head, {head_r * 0.9f, head_r * 1.08f});
        },
        skin, Around(head, 30));
    // Hair: a cap over the top of the head; longer styles drop down the sides.
    bool long_hair = pick(6, 3) == 0;
    cv.Fill(
        [&](Vec2 p) {
            float cap = SdEllipse(p, {head.x, head.y - head_r * 0.22f}, {head_r * 0.98f, head_r * 0.98f});
            float above_hairline = p.y - (head.y - head_r * 0.35f);
            if (!long_hair) return std::max(cap, above_hairline);
            float below_chin = p.y - (head.y + head_r * 0.9f);
            float beside_face = head_r * 0.62f - std::abs(p.x - head.x);
            // The smaller of two distances joins shapes: above the hairline or beside the face.
            // The outer max then limits that to the cap and to the part above the chin, leaving
            // the face free.
            return std::max(std::max(cap, below_chin), std::min(above_hairline, beside_face));
        },
        hair, Around(head, 34));
    // A portrait looks back: eyes, brows and a mouth.
    if (portrait) {
        const Color ink_dark = Hex(0x2a2320), lip = Mix(skin, Hex(0x8a3a3a), 0.6f);
        for (float side : {-1.f, 1.f}) {
            const Vec2 eye{head.x + side * head_r * 0.36f, head.y + head_r * 0.08f};
            cv.Fill([&](Vec2 p) { return SdEllipse(p, eye, {2.4f, 2.0f}); }, ink_dark, Around(eye, 4));
            const Vec2 brow{eye.x, eye.y - head_r * 0.26f};
            cv.Fill([&](Vec2 p) { return SdRoundBox(p, brow, {3.6f, 0.8f}, 0.8f); }, Mix(hair, ink_dark, 0.3f),
                    Around(brow, 6));
        }
        const Vec2 mouth{head.x, head.y + head_r * 0.55f};
        cv.Fill([&](Vec2 p) { return SdRoundBox(p, mouth, {4.5f, 1.0f}, 1.0f); }, lip, Around(mouth, 7));
    }
    // A cap: a crown over the top of the head and a brim in front.
    if (portrait && portrait->hat.a > 0) {
        const Color hat = ToColor(portrait->hat);
        cv.Fill(
            [&](Vec2 p) {
                float crown = SdEllipse(p, {head.x, head.y - head_r * 0.45f}, {head_r * 1.02f, head_r * 0.78f});
                return std::max(crown, p.y - (head.y - head_r * 0.42f));
            },
            hat, Around(head, 34));
        // Centred on the line where the crown is cut off, so the brim hides the straight edge.
        cv.Fill([&](Vec2 p) { return SdRoundBox(p, {head.x, head.y - head_r * 0.42f}, {head_r * 1.2f, 2.6f}, 2.6f); },
                Mix(hat, Color(0, 0, 0, 1), 0.35f), Around(head, 34));
    }
    // Collar.
    cv.Fill(
        [&](Vec2 p) {
            // A triangle pointing down, painted over the shirt and clipped to the photo.
            return inside_photo(SdPolygon(p, {{head.x - 9, head.y + head_r + 10},
                                              {head.x, head.y + head_r + 20},
                                              {head.x + 9, head.y + head_r + 10}}),
                                p);
        },
        Color(1, 1, 1, 0.9f));

    // Text lines: name, then three shorter detail lines.
    const Color ink = Hex(0x3a3f47, 0.85f), faint = Hex(0x8a909a, 0.7f);
    if (portrait) {
        // A blank field where the caller writes the name.
        cv.Fill([&](Vec2 p) { return SdRoundBox(p, {180, 58}, {68, 11}, 4); }, Color(1, 1, 1, 0.75f));
        cv.Fill([&](Vec2 p) { return SdRoundBox(p, {180, 70}, {68, 0.8f}, 0.8f); }, faint);
    } else {
        cv.Fill(
            [&](Vec2 p) {
                // The same pick is added to both centre and half-width, so the line grows only to
                // the right and its left edge stays at x = 112.
                return SdRoundBox(p, {112.f + 45 + pick(7, 20), 60}, {45.f + pick(7, 20), 5.5f}, 5);
            },
            ink);
    }
    for (int i = 0; i < 3; ++i) {
        // Half the line's length, 26 to 55. Centre 112 + len again fixes the left edge at 112,
        // with lines at y = 82, 98 and 114.
        float len = 26.f + pick(10 + static_cast<uint32_t>(i), 30);
        cv.Fill(
            [&, i, len](Vec2 p) {
                return SdRoundBox(p, {112.f + len, 82.f + i * 16.f}, {len, 3.5f}, 3.5f);
            },
            faint);
    }
    // Signature scribble, different per seed.
    float ph = pick(20, 100) * 0.1f;
    cv.Fill(
        [&](Vec2 p) {
            // A huge distance means no coverage, which ends the stroke at both sides.
            if (p.x < 112 || p.x > 178) return 1e9f;
            float y = 136 + 5 * std::sin((p.x - 112) * 0.22f + ph) * std::cos((p.x - 112) * 0.05f);
            // Measures straight up and down from the curve, giving a stroke 2.2 pixels high. The
            // curve stays within 5 pixels of y = 136, inside the box passed below.
            return std::abs(p.y - y) - 1.1f;
        },
        Hex(0x2a3a6a, 0.8f), {110, 125, 180, 147});

    // Badge.
    const Vec2 bc{224, 124};
    if (badge == CardBadge::Star) {
        std::vector<Vec2> star;
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart, switching between radius 21 and 9. With y down, -90
            // degrees is the top, so the star stands on two points.
            float a = -0.5f * kPi + i * kPi / 5;
            float r = i % 2 ? 9.f : 21.f;
            star.push_back(bc + Vec2{std::cos(a), std::sin(a)} * r);
        }
        // Subtracting 1.5 grows the star by that many pixels; the gold one painted over it leaves
        // a dark rim.
        cv.Fill([&](Vec2 p) { return SdPolygon(p, star) - 1.5f; }, Hex(0x9c6b17), Around(bc, 26));
        cv.Fill([&](Vec2 p) { return SdPolygon(p, star); }, Hex(0xf5c542), Around(bc, 26));
        cv.Fill([&](Vec2 p) { return SdCircle(p, bc, 4.5f); }, Hex(0xfff1b8), Around(bc, 6));
    } else if (badge == CardBadge::Shield) {
        std::vector<Vec2> shield = {{bc.x - 17, bc.y - 20}, {bc.x + 17, bc.y - 20}, {bc.x + 17, bc.y - 2},
                                    {bc.x + 12, bc.y + 12}, {bc.x, bc.y + 22},      {bc.x - 12, bc.y + 12},
                                    {bc.x - 17, bc.y - 2}};
        cv.Fill([&](Vec2 p) { return SdPolygon(p, shield) - 1.5f; }, Hex(0x1d3a6e), Around(bc, 26));
        cv.Fill([&](Vec2 p) { return SdPolygon(p, shield); }, Hex(0x3d7bd9), Around(bc, 26));
        // Adding 4 shrinks the shape by 4 pixels, giving a lighter inner field.
        cv.Fill([&](Vec2 p) { return SdPolygon(p, shield) + 4.f; }, Hex(0x6da2f0), Around(bc, 26));
        // Two overlapping bars make a cross, the upright one 5 by 18 pixels and the level one 5 by
        // 16.
        cv.Fill([&](Vec2 p) { return std::max(std::abs(p.x - bc.x) - 2.5f, std::abs(p.y - bc.y) - 9.f); },
                Hex(0xffffff, 0.9f), Around(bc, 12));
        cv.Fill(
            [&](Vec2 p) { return std::max(std::abs(p.y - (bc.y - 2)) - 2.5f, std::abs(p.x - bc.x) - 8.f); },
            Hex(0xffffff, 0.9f), Around(bc, 12));
    }
    // A faint outline so the card reads on light backgrounds.
    cv.Fill([&](Vec2 p) { return std::abs(card(p) + 0.75f) - 0.75f; }, Color(0, 0, 0, 0.18f));
    return cv.ToTexture();
}

bool Handles(const std::string& id) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The bare id "tex/" passes and is refused later as an unknown generator.
    return id.rfind("tex/", 0) == 0;
}

// Returns null and fills `error` if the id is wrong; on success `error` is not touched.
std::shared_ptr<Texture2D> Make(const std::string& id, std::string& error) {
    if (!Handles(id)) {
        error = "'" + id + "' is not a procedural texture id (those start with tex/)";
        return nullptr;
    }
    std::vector<std::string> a = Split(id.substr(4));
    const std::string& kind = a[0];
    auto bad = [&](const std::string& why) -> std::shared_ptr<Texture2D> {
        error = "texture '" + id + "': " + why;
        return nullptr;
    };
    // A missing part takes the fallback, but a part that is present and malformed is an error, as
    // is an empty one.
    auto color_at = [&](size_t i, Rgba8 fallback, Rgba8& out) {
        if (a.size() <= i) {
            out = fallback;
            return true;
        }
        return ParseHexColor(a[i], out);
    };
    auto seed_at = [&](size_t i, uint32_t& out) {
        // The default seed is 1, so tex/noise and tex/noise/1 have the same pixels.
        out = 1;
        return a.size() <= i || ParseSeed(a[i], out);
    };
    // Only the id is checked here; the pixels are made when first used.
    int w = kDefaultSize, h = kDefaultSize;
    Texture2D::PixelMaker make;
    auto solid = [&](Rgba8 c) {
        w = h = kSolidSize;
        make = [c] { return Solid(c); };
    };
    if (kind == "white" && a.size() == 1) {
        solid({255, 255, 255, 255});
    } else if (kind == "black" && a.size() == 1) {
        solid({0, 0, 0, 255});
    } else if (kind == "grey" && a.size() == 1) {
        solid({128, 128, 128, 255});
    } else if (kind == "normal-flat" && a.size() == 1) {
        // The usual encoding of a normal pointing straight out of the surface: 128 stands for
        // about 0, 255 for 1.
        solid({128, 128, 255, 255});
    } else if (kind == "solid") {
        Rgba8 c;
        if (a.size() != 2 || !ParseHexColor(a[1], c)) return bad("expected tex/solid/RRGGBB or RRGGBBAA");
        solid(c);
    } else if (kind == "checker" || kind == "stripes") {
        Rgba8 c0, c1;
        int n = 8;
        // Two parts would mean one colour without its partner, so 1, 3 and 4 are the accepted
        // counts.
        bool ok = a.size() <= 4 && a.size() != 2 && color_at(1, {150, 150, 150, 255}, c0) &&
                  color_at(2, {235, 235, 235, 255}, c1) && (a.size() < 4 || ParseInt(a[3], 1, 256, n));
        if (!ok) return bad("expected tex/" + kind + "[/RRGGBB/RRGGBB[/count 1..256]]");
        if (kind == "checker") {
            w = h = CheckerSize(n, kDefaultSize);
            make = [c0, c1, n] { return Checker(c0, c1, n); };
        } else {
            // May exceed the default: a count of 200 declares 400 by 400, the size Stripes
            // computes from the same count.
            w = h = StripesSize(n, kDefaultSize);
            make = [c0, c1, n] { return Stripes(c0, c1, n); };
        }
    } else if (kind == "gradient") {
        Rgba8 c0, c1;
        if (a.size() != 3 || !ParseHexColor(a[1], c0) || !ParseHexColor(a[2], c1))
            return bad("expected tex/gradient/RRGGBB/RRGGBB");
        w = h = kGradientSize;
        make = [c0, c1] { return Gradient(c0, c1); };
    } else if (kind == "noise" || kind == "grime" || kind == "dirt") {
        uint32_t seed;
        if (a.size() > 2 || !seed_at(1, seed)) return bad("expected tex/" + kind + "[/seed]");
        if (kind == "noise")
            make = [seed] { return Noise(seed); };
        else if (kind == "grime")
            make = [seed] { return Grime(seed); };
        else
            make = [seed] { return Dirt(seed); };
    } else if (kind == "metal") {
        Rgba8 c;
        if (a.size() > 2 || !color_at(1, {92, 98, 106, 255}, c)) return bad("expected tex/metal[/RRGGBB]");
        make = [c] { return Metal(c); };
    } else if (kind == "camo") {
        uint32_t seed;
        if (a.size() < 2 || a.size() > 3 || !seed_at(2, seed))
            return bad("expected tex/camo/<palette>[/seed]");
        const auto& known = CamoPalettes();
        // Checked now because the generator runs later, when Make can no longer report an error.
        if (std::find(known.begin(), known.end(), a[1]) == known.end()) {
            std::string names;
            for (auto& n : known) names += (names.empty() ? "" : ", ") + n;
            return bad("unknown camouflage palette '" + a[1] + "' (known: " + names + ")");
        }
        // Copies the name, since the split parts are gone by the time the closure runs.
        make = [palette = a[1], seed] { return Camo(palette, seed); };
    } else if (kind == "radial") {
        int n = 16;
        if (a.size() != 2 || !ParseInt(a[1], 2, 256, n)) return bad("expected tex/radial/<size 2..256>");
        w = h = n;
        make = [n] { return Radial(n); };
    } else if (kind == "card") {
        uint32_t seed;
        // Three or four parts make a plain card. A portrait needs all three colours, so 5 and 6
        // parts are refused, while 7 adds the colours and 8 a hat.
        if (a.size() < 3 || a.size() == 5 || a.size() == 6 || a.size() > 8 || !seed_at(3, seed))
            return bad("expected tex/card/<style>/<none|star|shield>[/seed[/SKIN/HAIR/SHIRT[/HAT]]]");
        CardPortrait portrait;
        const bool has_portrait = a.size() >= 7;
        if (has_portrait) {
            if (!ParseHexColor(a[4], portrait.skin) || !ParseHexColor(a[5], portrait.hair) ||
                !ParseHexColor(a[6], portrait.shirt) || (a.size() == 8 && !ParseHexColor(a[7], portrait.hat)))
                return bad("portrait colours must be RRGGBB or RRGGBBAA (skin/hair/shirt[/hat])");
        }
        CardBadge badge;
        if (a[2] == "none")
            badge = CardBadge::None;
        else if (a[2] == "star")
            badge = CardBadge::Star;
        else if (a[2] == "shield")
            badge = CardBadge::Shield;
        else
            return bad("unknown badge '" + a[2] + "' (known: none, star, shield)");
        const auto& known = CardStyles();
        if (std::find(known.begin(), known.end(), a[1]) == known.end()) {
            std::string names;
            for (auto& n : known) names += (names.empty() ? "" : ", ") + n;
            return bad("unknown card style '" + a[1] + "' (known: " + names + ")");
        }
        w = kCardWidth;
        h = kCardHeight;
        // The portrait is captured by value, so the pointer passed on refers to the closure's own
        // copy and not to a local of Make.
        make = [style = a[1], badge, seed, has_portrait, portrait] {
            return CardFace(style, badge, seed, has_portrait ? &portrait : nullptr);
        };
    } else {
        return bad(
            "unknown generator '" + kind +
            "' (known: white, black, grey, normal-flat, solid, checker, stripes, gradient, noise, metal, "
            "camo, grime, dirt, card, radial)");
    }
    auto t = Texture2D::Deferred(w, h, std::move(make));
    t->name = id;
    return t;
}

}  // namespace eng::procedural
