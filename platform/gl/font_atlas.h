// Glyph atlases for text: signed-distance glyphs baked from a TrueType file
// with stb_truetype, so one atlas stays crisp at every size and scale.
//
// The font file is a fixed system path chosen by the renderer (never an
// asset id from data). Works without GL; the renderer uploads pixels().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace eng {

// The system font the game uses (installed with fonts-dejavu-core).
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDefaultBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// One glyph of laid-out text: a quad in layout units (y up, origin at the
// first line's baseline) and its atlas coordinates (v down the atlas rows).
struct GlyphQuad {
    Vec2 min, max;
    Vec2 uvMin, uvMax;  // uvMin at (min.x, max.y): the glyph's top-left in the atlas
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    Vec2 min{0, 0}, max{0, 0};  // bounds of the text block (line boxes, not ink)
    int lines = 0;
};

class FontAtlas {
  public:
    // Bakes ASCII and Latin-1 at `bake_px` (line height in atlas pixels).
    // nullptr and a sentence in `error` when the file is missing or unusable.
    static std::unique_ptr<FontAtlas> Load(const std::string& ttf_path, std::string& error,
                                           float bake_px = 40.f);
    ~FontAtlas();

    int width() const { return width_; }
    int height() const { return height_; }
    // One byte per texel, row 0 = the top row; 128 = the glyph edge, more is inside.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    int glyphCount() const { return static_cast<int>(glyphs_.size()); }
    // Texels of glyph `codepoint` above the edge value (0 when absent or blank).
    int InkTexels(uint32_t codepoint) const;

    // Lays out UTF-8 text with lines `size` units apart (the line height),
    // each line aligned by `h_align` (-1 left, 0 centre, 1 right, about x = 0).
    // '\n' breaks lines; characters without a glyph draw as '?'.
    TextLayout Layout(std::string_view utf8, float size, int h_align = -1) const;
    // Width of the widest line at `size`.
    float MeasureWidth(std::string_view utf8, float size) const;
    // Distance from the baseline to the top of the line box, per unit of size.
    float ascentRatio() const { return ascent_ / line_height_; }

  private:
    struct Glyph {
        uint32_t codepoint = 0;
        int glyph_index = 0;
        float advance = 0;  // atlas pixels
        Vec2 offset{0, 0};  // quad top-left from the pen, y up, atlas pixels
        Vec2 size{0, 0};    // atlas pixels
        Vec2 uv_min{0, 0}, uv_max{0, 0};
    };
    FontAtlas() = default;
    const Glyph* Find(uint32_t cp) const;

    struct FontData;
    std::unique_ptr<FontData> font_;
    std::vector<Glyph> glyphs_;  // sorted by codepoint
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    float scale_ = 1, ascent_ = 0, line_height_ = 1;
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view s);

}  // namespace eng
