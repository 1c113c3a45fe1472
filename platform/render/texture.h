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

// A texture that can be a render target (drawn into on the CPU: see
// graphics.h). Scene data names one by id "rendertexture/<name>/<W>x<H>"
// (one shared target per id, like any asset); code makes its own with
// std::make_shared. LiveCount() tells how many exist (leak checks).
class RenderTexture : public Texture2D {
public:
    static constexpr const char* kAssetKind = "rendertexture";

    RenderTexture(int width, int height, int depth_bits = 32);
    ~RenderTexture() override;
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;
    int depthBits() const { return depth_bits_; }

    static int LiveCount();

private:
    int depth_bits_;
};

}  // namespace eng
