// Textures as CPU images (RGBA8). Painting, stamping and procedural
// generators write pixels and call Touch(); the GL backend re-uploads when
// `version` moves. Texture assets have stable ids ("skin/camo-forest").
//
// A deferred texture (Texture2D::Deferred) knows its size at once and makes
// its pixels the first time anything reads or writes them, so checking a
// scene that names it costs nothing. Until something writes to it, its
// pixels can be dropped (ReleasePixels) and are made again, the same, when
// next read: the GL backend drops them once they are uploaded.
#pragma once

#include <cstdint>
#include <functional>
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

    // Makes the pixels of a deferred texture: a texture of exactly its size.
    using PixelMaker = std::function<std::shared_ptr<Texture2D>()>;

    Texture2D(int width, int height, Rgba8 fill = {});
    virtual ~Texture2D() = default;
    // A width x height texture whose pixels `make` gives on first use. The
    // maker must be deterministic (it may run again after ReleasePixels).
    static std::shared_ptr<Texture2D> Deferred(int width, int height, PixelMaker make);

    int width() const { return width_; }
    int height() const { return height_; }
    // Row 0 is the bottom row (v = 0).
    Rgba8 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Rgba8 p);
    // Bilinear sample at texture coordinates (wrapping).
    Color Sample(Vec2 uv) const;
    // Write access: a deferred texture keeps its pixels from then on.
    Rgba8* data() {
        Written();
        return pixels_.data();
    }
    const Rgba8* data() const {
        EnsurePixels();
        return pixels_.data();
    }
    void Fill(Rgba8 p);
    // Copies (and scales, nearest) another texture over this one.
    void Blit(const Texture2D& source);

    uint64_t version() const { return version_; }
    void Touch() { ++version_; }

    // False while a deferred texture's pixels are not made (or were dropped).
    bool pixelsResident() const { return !pixels_.empty(); }
    // Drops the CPU pixels of a deferred texture that nothing has written
    // to; they are made again when next read. False (and nothing changes)
    // for any other texture.
    bool ReleasePixels();

    std::string name;

protected:
    void EnsurePixels() const {
        if (pixels_.empty()) MakePixels();
    }
    // Before a write: pixels made, and no longer to be made again.
    void Written() {
        if (pixels_.empty()) MakePixels();
        if (make_) make_ = nullptr;
    }
    void MakePixels() const;

    int width_, height_;
    mutable std::vector<Rgba8> pixels_;
    mutable PixelMaker make_;  // set on deferred textures until their first write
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
