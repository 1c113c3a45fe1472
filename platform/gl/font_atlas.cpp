/*
 * Bakes a TrueType font into one signed-distance atlas and lays out UTF-8 text against it. Load
 * reads the file, bakes glyphs at one pixel height, packs them, copies them into the atlas and
 * sorts the glyph table by codepoint, which the binary search in Find depends on. Layout decodes
 * the text, looks up glyphs and scales their atlas metrics to the requested size. The font bytes
 * stay loaded because Layout still reads kerning from them.
 */
#include "platform/gl/font_atlas.h"

#include <stb_truetype.h>

#include "platform/gl/glyph_sdf.h"

#include <algorithm>
#include <fstream>

namespace eng {

// stbtt_fontinfo points into the font bytes, so both live together and the vector must not change
// once the font is initialised.
struct FontAtlas::FontData {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
};

// Defined here because the unique_ptr needs the complete FontData to delete it.
FontAtlas::~FontAtlas() = default;

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte such as 0xA9 matches no pattern and gives 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A bad lead byte or a sequence cut off by the end costs one byte and one U+FFFD, so
        // decoding can pick up again at the next byte.
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 2) ok = false;
            // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Reject overlong forms, surrogates and out-of-range values.
        static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin is indexed by length: C0 AF decodes to 0x2F, below the two-byte minimum of 0x80,
        // and is refused.
        if (!ok || cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::string& path, std::string& error, float bake_px) {
    std::unique_ptr<FontAtlas> a(new FontAtlas());
    a->font_ = std::make_unique<FontData>();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": font file not found (install fonts-dejavu-core)";
        return nullptr;
    }
    a->font_->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    auto& bytes = a->font_->bytes;
    if (bytes.size() < 12 || bytes.size() > (64u << 20)) {
        error = path + ": not a usable font file";
        return nullptr;
    }
    int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&a->font_->info, bytes.data(), offset)) {
        error = path + ": not a TrueType font";
        return nullptr;
    }
    const stbtt_fontinfo& info = a->font_->info;
    bake_px = std::clamp(bake_px, 8.f, 128.f);
    a->scale_ = stbtt_ScaleForPixelHeight(&info, bake_px);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    // The descent is normally negative, so asc - desc is the full line height. With this scale it
    // comes to about bake_px; the font's line gap is left out.
    a->ascent_ = asc * a->scale_;
    a->line_height_ = (asc - desc) * a->scale_;

    // At 48 px the padding is 6 and the distance scale 128 / 6, about 21 steps per pixel, so the
    // value falls from 128 at the edge to about 0 across the padding.
    const int pad = std::max(3, static_cast<int>(bake_px / 8));
    const float dist_scale = 128.f / pad;
    struct Baked {
        Glyph g;
        std::vector<unsigned char> sdf;
        int w = 0, h = 0;
    };
    std::vector<Baked> baked;
    auto add = [&](uint32_t cp) {
        int gi = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        // Index 0 means the font lacks the character; leaving it out lets Layout fall back to '?'.
        if (gi == 0) return;
        Baked b;
        b.g.codepoint = cp;
        b.g.glyph_index = gi;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, gi, &adv, &lsb);
        b.g.advance = adv * a->scale_;
        glr::GlyphSdf sdf;
        if (glr::BakeGlyphSdf(info, a->scale_, gi, pad, 128, dist_scale, sdf)) {
            b.w = sdf.width;
            b.h = sdf.height;
            b.sdf = std::move(sdf.pixels);
            b.g.offset = {static_cast<float>(sdf.xoff), static_cast<float>(-sdf.yoff)};
            b.g.size = {static_cast<float>(b.w), static_cast<float>(b.h)};
        }
        // A glyph without a bitmap, such as the space, is still stored, because Layout needs its
        // advance.
        baked.push_back(std::move(b));
    };
    for (uint32_t cp = 32; cp < 127; ++cp) add(cp);
    for (uint32_t cp = 160; cp < 256; ++cp) add(cp);
    add(0x2026);  // ellipsis
    add(0x2022);  // bullet
    add(0x20ac);  // euro
    add(0x2713);  // check mark
    add(0x2714);  // heavy check mark
    add(0x2717);  // ballot x
    add(0x2718);  // heavy ballot x
    add(0x25bc);  // down-pointing triangle (hint arrows)
    add(0xfffd);  // replacement
    if (baked.empty()) {
        error = path + ": the font has none of the needed glyphs";
        return nullptr;
    }

    // Shelf packing, tallest first.
    std::vector<size_t> order(baked.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return baked[x].h > baked[y].h; });
    const int W = bake_px > 48 ? 1024 : 512;
    int x = 1, y = 1, shelf = 0;
    std::vector<Vec2> at(baked.size());
    for (size_t i : order) {
        if (baked[i].w == 0) continue;
        // One texel is kept free between glyphs so that filtering does not blend neighbours. At
        // width 512, x = 490 and a glyph 30 wide need 521, so a new shelf starts.
        if (x + baked[i].w + 1 > W) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        at[i] = {static_cast<float>(x), static_cast<float>(y)};
        x += baked[i].w + 1;
        shelf = std::max(shelf, baked[i].h);
    }
    // Doubles from 64 until the shelves fit: 200 rows needed give a height of 256.
    int H = 64;
    while (H < y + shelf + 1) H *= 2;
    a->width_ = W;
    a->height_ = H;
    a->pixels_.assign(static_cast<size_t>(W) * H, 0);
    for (size_t i = 0; i < baked.size(); ++i) {
        Baked& b = baked[i];
        if (b.w > 0) {
            int bx = static_cast<int>(at[i].x), by = static_cast<int>(at[i].y);
            for (int r = 0; r < b.h; ++r)
                std::copy_n(b.sdf.data() + static_cast<size_t>(r) * b.w, b.w,
                            a->pixels_.data() + static_cast<size_t>(by + r) * W + bx);
            b.g.uv_min = {static_cast<float>(bx) / W, static_cast<float>(by) / H};
            b.g.uv_max = {static_cast<float>(bx + b.w) / W, static_cast<float>(by + b.h) / H};
        }
        a->glyphs_.push_back(b.g);
    }
    std::sort(a->glyphs_.begin(), a->glyphs_.end(),
              [](const Glyph& p, const Glyph& q) { return p.codepoint < q.codepoint; });
    return a;
}

const FontAtlas::Glyph* FontAtlas::Find(uint32_t cp) const {
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), cp,
                               [](const Glyph& g, uint32_t c) { return g.codepoint < c; });
    return it != glyphs_.end() && it->codepoint == cp ? &*it : nullptr;
}

int FontAtlas::InkTexels(uint32_t cp) const {
    const Glyph* g = Find(cp);
    if (!g || g->size.x <= 0) return 0;
    // Turns the stored fractions back into whole texels; adding 0.5 absorbs rounding error.
    int x0 = static_cast<int>(g->uv_min.x * width_ + 0.5f),
        y0 = static_cast<int>(g->uv_min.y * height_ + 0.5f);
    int n = 0;
    for (int y = 0; y < static_cast<int>(g->size.y); ++y)
        for (int x = 0; x < static_cast<int>(g->size.x); ++x)
            if (pixels_[static_cast<size_t>(y0 + y) * width_ + x0 + x] > 128) ++n;
    return n;
}

TextLayout FontAtlas::Layout(std::string_view utf8, float size, int h_align) const {
    TextLayout out;
    // Converts atlas pixels to layout units: size 20 with a line height of 40 gives 0.5. The pen
    // stays in atlas pixels, where advances and kerning are added.
    const float k = size / line_height_;
    std::vector<uint32_t> cps = DecodeUtf8(utf8);
    const Glyph* fallback = Find('?');
    size_t line_start_quad = 0;
    float pen = 0;
    int line = 0;
    int prev_glyph = 0;
    float min_x = 0, max_x = 0;
    bool any_line = false;
    auto end_line = [&]() {
        float w = pen * k;
        float shift = h_align < 0 ? 0.f : h_align == 0 ? -w * 0.5f : -w;
        for (size_t q = line_start_quad; q < out.quads.size(); ++q) {
            out.quads[q].min.x += shift;
            out.quads[q].max.x += shift;
        }
        if (!any_line) min_x = shift, max_x = shift + w;
        min_x = std::min(min_x, shift);
        max_x = std::max(max_x, shift + w);
        any_line = true;
        line_start_quad = out.quads.size();
        pen = 0;
        prev_glyph = 0;
        ++line;
    };
    for (uint32_t cp : cps) {
        if (cp == '\n') {
            end_line();
            continue;
        }
        if (cp == '\r') continue;
        if (cp == '\t') cp = ' ';
        const Glyph* g = Find(cp);
        if (!g) g = fallback;
        if (!g) continue;
        // Kerning needs a glyph before this one; end_line clears prev_glyph so that none carries
        // over a line break.
        if (prev_glyph) pen += stbtt_GetGlyphKernAdvance(&font_->info, prev_glyph, g->glyph_index) * scale_;
        if (g->size.x > 0) {
            float baseline = -static_cast<float>(line) * size;
            GlyphQuad q;
            q.min = {(pen + g->offset.x) * k, baseline + (g->offset.y - g->size.y) * k};
            q.max = {(pen + g->offset.x + g->size.x) * k, baseline + g->offset.y * k};
            q.uvMin = g->uv_min;
            q.uvMax = g->uv_max;
            out.quads.push_back(q);
        }
        pen += g->advance;
        prev_glyph = g->glyph_index;
    }
    // Closes the last line, which has no '\n' of its own. Empty text therefore counts as one line
    // and "a\n" as two.
    end_line();
    out.lines = line;
    float asc = ascent_ * k;
    // The bottom is the last baseline less the part of the line below it: two lines of size 10
    // with an ascent of 8 give -10 - 2 = -12.
    out.min = {min_x, -static_cast<float>(line - 1) * size - (size - asc)};
    out.max = {max_x, asc};
    return out;
}

float FontAtlas::MeasureWidth(std::string_view utf8, float size) const {
    TextLayout l = Layout(utf8, size, -1);
    return l.max.x - l.min.x;
}

}  // namespace eng
