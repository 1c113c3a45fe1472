// Textures as CPU images (RGBA8). Painting, stamping and procedural
// generators write pixels and call Touch(); the GL backend re-uploads when
// `version` moves. Texture assets have stable ids ("skin/camo-forest").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace eng {

struct Rgba8 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Rgba8&) const = default;
};
Rgba8 ToRgba8(const Color& c);
Color ToColor(const Rgba8& p);

class Texture2D {
public:
    static constexpr const char* kAssetKind = "texture";

    Texture2D(int width, int height, Rgba8 fill = {});
    virtual ~Texture2D() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    // Row 0 is the bottom row (v = 0).
    Rgba8 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Rgba8 p);
    // Bilinear sample at texture coordinates (wrapping).
    Color Sample(Vec2 uv) const;
    Rgba8* data() { return pixels_.data(); }
    const Rgba8* data() const { return pixels_.data(); }
    void Fill(Rgba8 p);
    // Copies (and scales, nearest) another texture over this one.
    void Blit(const Texture2D& source);

    uint64_t version() const { return version_; }
    void Touch() { ++version_; }

    std::string name;

protected:
    int width_, height_;
    std::vector<Rgba8> pixels_;
    uint64_t version_ = 1;
};

// A texture that can be a render target (also drawn into on the CPU).
class RenderTexture : public Texture2D {
public:
    RenderTexture(int width, int height, int depth_bits = 32) : Texture2D(width, height, {0, 0, 0, 0}), depth_bits_(depth_bits) {}
    int depthBits() const { return depth_bits_; }

private:
    int depth_bits_;
};

}  // namespace eng
