/*
 * Keeps RGBA pixels on the CPU, made at once or on first use. An empty pixel vector means not made
 * yet: reads fill it through the maker, and a write also drops the maker, so edited pixels can no
 * longer be released or made again. Fill and Blit raise the version themselves, while SetPixel
 * leaves that to its caller. Render targets are the same images with a count of live ones.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace eng {

Rgba8 ToRgba8(const Color& c) {
    // Rounds to nearest instead of cutting: 0.5 gives 127.5 and then 128.
    auto q = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.f)); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}
Color ToColor(const Rgba8& p) { return {p.r / 255.f, p.g / 255.f, p.b / 255.f, p.a / 255.f}; }

Texture2D::Texture2D(int width, int height, Rgba8 fill)
    : width_(std::max(1, width)), height_(std::max(1, height)), pixels_(static_cast<size_t>(width_) * height_, fill) {}

std::shared_ptr<Texture2D> Texture2D::Deferred(int width, int height, PixelMaker make) {
    // The constructor turns 0x0 into one pixel, which has to be cleared below: a non-empty vector
    // would count as made.
    auto t = std::make_shared<Texture2D>(0, 0);
    t->width_ = std::max(1, width);
    t->height_ = std::max(1, height);
    t->pixels_.clear();
    t->pixels_.shrink_to_fit();
    t->make_ = std::move(make);
    return t;
}

void Texture2D::MakePixels() const {
    const size_t n = static_cast<size_t>(width_) * height_;
    std::shared_ptr<Texture2D> made = make_ ? make_() : nullptr;
    if (made && made.get() != this && made->width_ == width_ && made->height_ == height_) {
        made->EnsurePixels();
        // As sole owner this can move the pixels out; if the maker kept a reference, they are
        // copied so that its texture stays whole.
        if (made.use_count() == 1)
            pixels_ = std::move(made->pixels_);  // the maker's own fresh texture
        else
            pixels_ = made->pixels_;
    }
    if (pixels_.size() != n) {
        // A maker that breaks its promise is a bug; white keeps drawing sane.
        log::Error("texture '" + name + "': its pixels could not be made (" + std::to_string(width_) + "x" +
                   std::to_string(height_) + " expected); drawn white");
        pixels_.assign(n, Rgba8{});
        // Without a maker the white stays: ReleasePixels refuses, and the failed maker is not run
        // again.
        make_ = nullptr;
    }
}

bool Texture2D::ReleasePixels() {
    if (!make_ || pixels_.empty()) return false;
    // clear() would keep the capacity; the swap gives the memory back.
    std::vector<Rgba8>().swap(pixels_);
    return true;
}

Rgba8 Texture2D::GetPixel(int x, int y) const {
    EnsurePixels();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture2D::SetPixel(int x, int y, Rgba8 p) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Written();
    pixels_[static_cast<size_t>(y) * width_ + x] = p;
}

Color Texture2D::Sample(Vec2 uv) const {
    EnsurePixels();
    // Pixel centres lie at half steps. With width 4, u = 0.125 gives fx = 0, exactly pixel 0; u =
    // 0 gives -0.5, an even blend of pixels -1 and 0.
    float fx = uv.x * width_ - 0.5f, fy = uv.y * height_ - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    auto at = [&](int x, int y) {
        // % keeps the sign of a negative x, so -1 in width 4 needs the added width to become 3.
        x = ((x % width_) + width_) % width_;
        y = ((y % height_) + height_) % height_;
        return ToColor(pixels_[static_cast<size_t>(y) * width_ + x]);
    };
    auto mix = [](Color a, Color b, float t) {
        return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    };
    return mix(mix(at(x0, y0), at(x0 + 1, y0), tx), mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
}

void Texture2D::Fill(Rgba8 p) {
    make_ = nullptr;  // every pixel is overwritten: nothing to make first
    pixels_.assign(static_cast<size_t>(width_) * height_, p);
    Touch();
}

void Texture2D::Blit(const Texture2D& src) {
    if (&src == this) {
        // Copying onto itself changes no pixel but still counts as a write, so the maker is
        // dropped.
        Written();
        Touch();
        return;
    }
    src.EnsurePixels();
    make_ = nullptr;  // every pixel is overwritten
    if (src.width_ == width_ && src.height_ == height_) {
        pixels_ = src.pixels_;
    } else {
        pixels_.resize(static_cast<size_t>(width_) * height_);
        // Integer scaling picks the source pixel: from width 2 to 4, x = 0..3 reads 0, 0, 1, 1.
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                pixels_[static_cast<size_t>(y) * width_ + x] =
                    src.GetPixel(x * src.width_ / width_, y * src.height_ / height_);
    }
    Touch();
}

}  // namespace eng

namespace eng {
namespace {
int g_live_render_textures = 0;
}

RenderTexture::RenderTexture(int width, int height, int depth_bits)
    : Texture2D(width, height, {0, 0, 0, 0}), depth_bits_(depth_bits) {
    ++g_live_render_textures;
}

RenderTexture::~RenderTexture() { --g_live_render_textures; }

int RenderTexture::LiveCount() { return g_live_render_textures; }

}  // namespace eng
