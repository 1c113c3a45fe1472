/*
 * Paints the shop's icons in code. Small distance functions describe shapes and are combined into
 * larger ones; a painter turns each into antialiased pixels, and later fills cover earlier ones,
 * so the order of calls in a drawing is its back-to-front order. Character and item icons are
 * drawn on first request and kept by id, while the coin and the lock are registered up front as
 * deferred textures.
 */
#include "shop/icons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "platform/core/assets.h"

namespace shop {
namespace {

// Signed distance (pixels, negative inside) of a point (y up) to a shape.
using Sdf = std::function<float(float x, float y)>;

Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
// hw and hh are half sizes that include the rounded corners. With the box at the origin, hw 10, hh
// 5 and r 2, the point (12, 0) gives dx 4 and dy -3, so the distance is 4 - 2 = 2; the centre
// gives -3 - 2 = -5.
Sdf RoundBox(float cx, float cy, float hw, float hh, float r) {
    return [=](float x, float y) {
        float dx = std::abs(x - cx) - hw + r, dy = std::abs(y - cy) - hh + r;
        return std::hypot(std::max(dx, 0.f), std::max(dy, 0.f)) + std::min(std::max(dx, dy), 0.f) - r;
    };
}
// The band is centred on radius r and reaches half_width to each side, so the stroke is twice
// half_width thick.
Sdf Ring(float cx, float cy, float r, float half_width) {
    return [=](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - r) - half_width; };
}
// The nearer shape wins. The operands are captured by value, so a combined shape stays valid after
// the shapes it was built from are gone.
Sdf Union(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Sdf Cut(Sdf a, Sdf b) {  // a without b
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Sdf Above(Sdf a, float y0) {  // the part of a above y0
    return [=](float x, float y) { return std::max(a(x, y), y0 - y); };
}
// A regular star with `points` points (outer radius r, inner ri).
Sdf Star(float cx, float cy, float r, float ri, int points) {
    return [=](float x, float y) {
        // Distance to the polygon through the star's corners, by edges.
        const int n = points * 2;
        float best = 1e9f;
        bool inside = false;
        for (int i = 0, j = n - 1; i < n; j = i++) {
            auto corner = [&](int k, float& px, float& py) {
                // Corner 0 points straight up, and outer and inner corners alternate. With 5
                // points the step is 36 degrees, which makes ten corners.
                float a = 3.14159265f * 0.5f + k * 3.14159265f / points;
                float rr = (k % 2 == 0) ? r : ri;
                px = cx + rr * std::cos(a);
                py = cy + rr * std::sin(a);
            };
            float xi, yi, xj, yj;
            corner(i, xi, yi);
            corner(j, xj, yj);
            float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
            // Clamping keeps the nearest point on the edge itself, not on the endless line through
            // it.
            float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.f, 1.f);
            best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
            // Even-odd test: each edge crossed to the right of the point flips the state.
            // Comparing both ends with the same strict test counts a shared corner once and skips
            // level edges, which would divide by zero.
            if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) inside = !inside;
        }
        return inside ? -best : best;
    };
}

class Painter {
  public:
    explicit Painter(int size) : tex_(std::make_shared<eng::Texture2D>(size, size, eng::Rgba8{0, 0, 0, 0})) {}
    // Lays `colour` over the picture where the shape is, antialiased over one pixel.
    void Fill(const Sdf& shape, const eng::Color& colour) {
        const int n = tex_->width();
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Sampled at the pixel's centre: distance -0.5 or less covers it fully, 0 covers
                // half and 0.5 or more nothing. The colour's alpha then scales the cover.
                float cover = std::clamp(0.5f - shape(x + 0.5f, y + 0.5f), 0.f, 1.f) * colour.a;
                // Besides saving work, this keeps a above zero for the divisions below.
                if (cover <= 0) continue;
                eng::Color under = eng::ToColor(tex_->GetPixel(x, y));
                float a = cover + under.a * (1 - cover);
                // Colours are stored without alpha multiplied in, hence the division by a. White
                // at cover 0.5 over an empty pixel gives 0.5 / 0.5 = 1, so it stays white and the
                // edge does not turn grey.
                eng::Color out{(colour.r * cover + under.r * under.a * (1 - cover)) / a,
                               (colour.g * cover + under.g * under.a * (1 - cover)) / a,
                               (colour.b * cover + under.b * under.a * (1 - cover)) / a, a};
                tex_->SetPixel(x, y, eng::ToRgba8(out));
            }
    }
    // The shape with a darker outline of `w` pixels.
    void Outlined(const Sdf& shape, const eng::Color& colour, float w = 4) {
        // The grown shape goes down first and the true shape covers its middle, so the outline
        // adds w pixels around the shape and takes none from it.
        Fill([&](float x, float y) { return shape(x, y) - w; }, Shade(colour, 0.55f));
        Fill(shape, colour);
    }
    std::shared_ptr<eng::Texture2D> Done(const std::string& name) {
        tex_->name = name;
        tex_->Touch();
        return tex_;
    }
    static eng::Color Shade(const eng::Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

  private:
    std::shared_ptr<eng::Texture2D> tex_;
};

// Sizes given as fractions of S follow kIconSize. Bare numbers, such as corner radii and outline
// widths, are pixels and do not.
constexpr float S = kIconSize;

}  // namespace

std::shared_ptr<eng::Texture2D> DrawSoldierIcon(const Outfit& o) {
    Painter p(kIconSize);
    const float cx = S * 0.5f;
    // Shoulders and jacket, cut flat at the bottom of the picture.
    Sdf body = Above(RoundBox(cx, S * 0.12f, S * 0.4f, S * 0.3f, S * 0.16f), 0);
    // The cut lies on the picture's bottom edge, so the outline below it falls outside and the
    // jacket runs off the picture.
    p.Outlined(body, o.jacket);
    // Vest with two straps.
    p.Fill(Above(RoundBox(cx, S * 0.1f, S * 0.24f, S * 0.24f, S * 0.06f), 0), o.gear);
    p.Fill(RoundBox(cx - S * 0.12f, S * 0.28f, S * 0.035f, S * 0.1f, 3), Painter::Shade(o.gear, 0.75f));
    p.Fill(RoundBox(cx + S * 0.12f, S * 0.28f, S * 0.035f, S * 0.1f, 3), Painter::Shade(o.gear, 0.75f));
    // Neck and head.
    p.Fill(RoundBox(cx, S * 0.4f, S * 0.07f, S * 0.06f, 4), Painter::Shade(o.skin, 0.85f));
    p.Outlined(Circle(cx, S * 0.56f, S * 0.17f), o.skin);
    // Eyes and a small smile.
    p.Fill(Circle(cx - S * 0.06f, S * 0.56f, S * 0.022f), {0.12f, 0.1f, 0.1f, 1});
    p.Fill(Circle(cx + S * 0.06f, S * 0.56f, S * 0.022f), {0.12f, 0.1f, 0.1f, 1});
    // The box spans 0.50 S to 0.58 S in height and takes away the ring's upper half, leaving the
    // lower arc as the mouth.
    p.Fill(Cut(Ring(cx, S * 0.5f, S * 0.05f, 1.6f), RoundBox(cx, S * 0.54f, S * 0.07f, S * 0.04f, 0)),
           {0.35f, 0.16f, 0.14f, 1});
    // Helmet: a dome over the head with a brim.
    Sdf dome = Above(Circle(cx, S * 0.6f, S * 0.2f), S * 0.62f);
    Sdf brim = RoundBox(cx, S * 0.625f, S * 0.23f, S * 0.03f, S * 0.03f);
    // Joined before outlining, so no dark line runs between dome and brim.
    p.Outlined(Union(dome, brim), o.helmet);
    p.Fill(Above(Circle(cx - S * 0.05f, S * 0.7f, S * 0.08f), S * 0.72f), {1, 1, 1, 0.18f});  // shine
    return p.Done("shop soldier");
}

std::shared_ptr<eng::Texture2D> DrawItemIcon(const ItemLook& look) {
    Painter p(kIconSize);
    const float c = S * 0.5f;
    const eng::Color dark{0.1f, 0.12f, 0.16f, 0.9f};
    switch (look.shape) {
        case ItemLook::Shape::Crosshair: {
            Sdf ring = Ring(c, c, S * 0.3f, S * 0.035f);
            // Each bar reaches from 0.17 S to 0.43 S from the centre, crossing the ring at 0.3 S.
            Sdf ticks = Union(Union(RoundBox(c, c + S * 0.3f, S * 0.03f, S * 0.13f, 3),
                                    RoundBox(c, c - S * 0.3f, S * 0.03f, S * 0.13f, 3)),
                              Union(RoundBox(c + S * 0.3f, c, S * 0.13f, S * 0.03f, 3),
                                    RoundBox(c - S * 0.3f, c, S * 0.13f, S * 0.03f, 3)));
            Sdf all = Union(Union(ring, ticks), Circle(c, c, S * 0.045f));
            // Grown by 5 pixels like an outline, but in a fixed dark tone and not a shade of the
            // item's colour.
            p.Fill([&](float x, float y) { return all(x, y) - 5; }, dark);
            p.Fill(all, look.color);
            break;
        }
        case ItemLook::Shape::Star:
            p.Outlined(Star(c, c - S * 0.02f, S * 0.42f, S * 0.18f, 5), look.color, 5);
            p.Fill(Star(c, c - S * 0.02f, S * 0.2f, S * 0.09f, 5), {1, 1, 1, 0.3f});
            break;
        case ItemLook::Shape::Skull: {
            Sdf skull =
                Union(Circle(c, c + S * 0.06f, S * 0.3f), RoundBox(c, c - S * 0.2f, S * 0.17f, S * 0.12f, 8));
            p.Outlined(skull, look.color, 5);
            p.Fill(Circle(c - S * 0.12f, c + S * 0.04f, S * 0.085f), dark);
            p.Fill(Circle(c + S * 0.12f, c + S * 0.04f, S * 0.085f), dark);
            p.Fill(RoundBox(c, c - S * 0.1f, S * 0.03f, S * 0.05f, 3), dark);
            // Three thin dark bars, 0.09 S apart, divide the jaw into teeth.
            for (int i = -1; i <= 1; ++i)
                p.Fill(RoundBox(c + i * S * 0.09f, c - S * 0.26f, S * 0.012f, S * 0.06f, 1), dark);
            break;
        }
        case ItemLook::Shape::Clover: {
            const float r = S * 0.14f, d = S * 0.15f;
            Sdf leaves = Union(Union(Circle(c - d, c + S * 0.05f, r), Circle(c + d, c + S * 0.05f, r)),
                               Union(Circle(c, c + S * 0.05f + d, r), Circle(c, c + S * 0.05f - d, r)));
            Sdf stem = RoundBox(c + S * 0.08f, c - S * 0.28f, S * 0.025f, S * 0.12f, 4);
            p.Outlined(Union(leaves, stem), look.color, 5);
            // Each leaf stops 0.01 S short of the middle (0.15 S - 0.14 S); this disc covers the
            // gap.
            p.Fill(Circle(c, c + S * 0.05f, S * 0.05f), Painter::Shade(look.color, 0.7f));
            break;
        }
    }
    return p.Done("shop item");
}

std::shared_ptr<eng::Texture2D> DrawCoinIcon() {
    Painter p(kIconSize);
    const float c = S * 0.5f;
    const eng::Color gold{1, 0.78f, 0.16f, 1};
    p.Fill(Circle(c, c - S * 0.03f, S * 0.45f), {0.72f, 0.45f, 0.05f, 1});  // edge seen below
    // The face sits 0.04 S above the disc beneath, which leaves a darker crescent showing at the
    // bottom.
    p.Fill(Circle(c, c + S * 0.01f, S * 0.45f), gold);
    p.Fill(Ring(c, c + S * 0.01f, S * 0.34f, S * 0.025f), {0.85f, 0.58f, 0.08f, 1});
    p.Fill(Star(c, c + S * 0.01f, S * 0.22f, S * 0.1f, 5), {0.9f, 0.62f, 0.08f, 1});
    p.Fill(Above(Circle(c - S * 0.12f, c + S * 0.2f, S * 0.13f), c + S * 0.2f), {1, 1, 1, 0.35f});
    return p.Done("shop coin");
}

std::shared_ptr<eng::Texture2D> DrawLockIcon() {
    Painter p(kIconSize);
    const float c = S * 0.5f;
    const eng::Color metal{0.93f, 0.94f, 0.97f, 1};
    // The legs end at c, inside the body, whose top is at c + 0.12 S, so the two join without a
    // gap.
    Sdf shackle = Above(Ring(c, c + S * 0.12f, S * 0.2f, S * 0.05f), c);
    Sdf body = RoundBox(c, c - S * 0.12f, S * 0.3f, S * 0.24f, S * 0.07f);
    p.Outlined(Union(shackle, body), metal, 5);
    p.Fill(Circle(c, c - S * 0.08f, S * 0.06f), {0.25f, 0.3f, 0.4f, 1});
    p.Fill(RoundBox(c, c - S * 0.18f, S * 0.025f, S * 0.07f, 3), {0.25f, 0.3f, 0.4f, 1});
    return p.Done("shop lock");
}

namespace {
// Draws once per id and returns the same texture afterwards, so a later change to a look does not
// reach an icon already made. The static map holds its textures until the program ends. Each
// caller's lambda is its own type and so gets its own map; the id prefixes keep the registered
// names apart.
template <class Draw>
std::shared_ptr<eng::Texture2D> Cached(const std::string& id, Draw&& draw) {
    static std::map<std::string, std::shared_ptr<eng::Texture2D>> cache;
    auto& t = cache[id];
    if (!t) {
        t = draw();
        eng::Assets::AddGenerated<eng::Texture2D>(id, t);
    }
    return t;
}
}  // namespace

// An unknown name gets the default outfit, cached under that name.
std::shared_ptr<eng::Texture2D> CharacterIcon(const std::string& name) {
    return Cached("shop/icon/character/" + name,
                  [&] { return DrawSoldierIcon(OutfitOf(name).value_or(DefaultOutfit())); });
}

std::shared_ptr<eng::Texture2D> ItemIcon(const std::string& name) {
    return Cached("shop/icon/item/" + name,
                  [&] { return DrawItemIcon(ItemLookOf(name).value_or(ItemLook{})); });
}

void RegisterShopIcons() {
    // Drawn when first shown, not at start-up.
    auto deferred = [](const char* name, std::shared_ptr<eng::Texture2D> (*draw)()) {
        auto t = eng::Texture2D::Deferred(kIconSize, kIconSize, draw);
        t->name = name;
        return t;
    };
    // Static, so calling this again registers the same two textures and makes no new ones.
    static auto coin = deferred("shop coin", DrawCoinIcon);
    static auto lock = deferred("shop lock", DrawLockIcon);
    eng::Assets::AddGenerated<eng::Texture2D>("shop/icon/coin", coin);
    eng::Assets::AddGenerated<eng::Texture2D>("shop/icon/lock", lock);
}

}  // namespace shop
