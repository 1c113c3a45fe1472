// The glyph atlas: real glyphs from the system font, and layout.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/gl/font_atlas.h"
#include "platform/gl/glyph_sdf.h"

using namespace eng;

TEST(FontAtlas, BakesInkedGlyphsFromTheSystemFont) {
    std::string err;
    auto font = FontAtlas::Load(kDefaultFontPath, err, 32.f);
    // Stops the test on failure, since the font is dereferenced below.
    ASSERT_TRUE(font) << err;
    EXPECT_GE(font->glyphCount(), 180);  // ASCII and Latin-1
    for (uint32_t cp : std::initializer_list<uint32_t>{'A', 'g', '0', '?', 0xe9 /* e acute */, 0xfc})
        EXPECT_GT(font->InkTexels(cp), 20) << cp;
    // The marks games use for right and wrong, in both faces.
    auto bold = FontAtlas::Load(kDefaultBoldFontPath, err, 32.f);
    ASSERT_TRUE(bold) << err;
    for (uint32_t cp : {0x2713u, 0x2714u, 0x2717u, 0x2718u}) {
        EXPECT_GT(font->InkTexels(cp), 20) << std::hex << cp;
        EXPECT_GT(bold->InkTexels(cp), 20) << std::hex << cp;
    }
    EXPECT_EQ(font->InkTexels(' '), 0);
    EXPECT_GT(font->InkTexels('W'), font->InkTexels('.'));
    size_t lit = 0;
    // The atlas holds distances with the outline at 128, so this counts texels inside the glyphs.
    for (uint8_t p : font->pixels()) lit += p > 128;
    EXPECT_GT(lit, 5000u);
}

TEST(FontAtlas, LaysOutLinesAndAlignment) {
    std::string err;
    auto font = FontAtlas::Load(kDefaultFontPath, err, 32.f);
    ASSERT_TRUE(font) << err;
    TextLayout one = font->Layout("Hi", 20.f);
    ASSERT_EQ(one.quads.size(), 2u);
    EXPECT_EQ(one.lines, 1);
    EXPECT_LT(one.quads[0].max.x, one.quads[1].max.x);
    EXPECT_GT(font->MeasureWidth("WWW", 20), font->MeasureWidth("iii", 20));
    // Width grows in proportion to the font size: 40 is twice 20, so the text is twice as wide.
    EXPECT_NEAR(font->MeasureWidth("abc", 40), 2 * font->MeasureWidth("abc", 20), 0.01f);
    // Two lines, centred about x = 0, one line height apart.
    TextLayout two = font->Layout("Level\n12", 30.f, 0);
    EXPECT_EQ(two.lines, 2);
    // Two lines at size 30 give 60, so a line is as high as the font size.
    EXPECT_NEAR(two.max.y - two.min.y, 60.f, 0.01f);
    EXPECT_NEAR(two.min.x, -two.max.x, 0.01f);
    // Unknown characters draw as '?'; spaces and line breaks draw nothing.
    EXPECT_EQ(font->Layout("\xe4\xb8\x80", 20).quads.size(), 1u);
    EXPECT_EQ(font->Layout(" \n ", 20).quads.size(), 0u);
}

TEST(FontAtlas, Utf8DecodingIsSafeOnBadBytes) {
    // The two bytes carry the bits 0x03 and 0x29, which join to (0x03 << 6) + 0x29 = 0xe9.
    EXPECT_EQ(DecodeUtf8("a\xc3\xa9"), (std::vector<uint32_t>{'a', 0xe9}));
    EXPECT_EQ(DecodeUtf8("\xff"), (std::vector<uint32_t>{0xfffd}));
    EXPECT_EQ(DecodeUtf8("\xc3"), (std::vector<uint32_t>{0xfffd}));              // cut short
    // Decoded naively this would be 0x2f, a slash. Each of the two bytes yields its own
    // replacement character instead.
    EXPECT_EQ(DecodeUtf8("\xc0\xaf"), (std::vector<uint32_t>{0xfffd, 0xfffd}));  // overlong
    // These bytes would give 0xd800. Only the first result is checked, so the number of
    // replacements is left open.
    EXPECT_EQ(DecodeUtf8("\xed\xa0\x80").front(), 0xfffdu);                      // surrogate
}

TEST(FontAtlas, MissingFontFileIsAnError) {
    std::string err;
    EXPECT_FALSE(FontAtlas::Load("/nonexistent/font.ttf", err));
    EXPECT_NE(err.find("not found"), std::string::npos);
}

// The atlas's distance bake gives the library's own bytes for every glyph it
// bakes, in both faces and at two sizes (so the text looks exactly as before).
TEST(FontAtlas, GlyphDistancesEqualTheLibrarys) {
    for (const char* path : {kDefaultFontPath, kDefaultBoldFontPath}) {
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        stbtt_fontinfo info{};
        // The font info keeps a pointer into the bytes, so the vector must outlive every glyph
        // call below.
        ASSERT_TRUE(stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)));
        for (float px : {48.f, 21.f}) {
            const float scale = stbtt_ScaleForPixelHeight(&info, px);
            // 48 px gives a padding of 6. 21 px would give 2, so the minimum of 3 applies, and the
            // two sizes cover both branches.
            const int pad = std::max(3, static_cast<int>(px / 8));
            // Makes the value fall from 128 on the outline to 0 at the padding's edge: with a
            // padding of 6, about 21.3 per pixel.
            const float dist_scale = 128.f / pad;
            int baked = 0;
            // Walks 32 to 255, then jumps to 0x2010 and goes on to 0x271f, which skips the large
            // range between.
            for (uint32_t cp = 32; cp < 0x2720; cp = cp == 255 ? 0x2010 : cp + 1) {
                const int gi = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
                // Index 0 means that the font has no glyph for this code point.
                if (gi == 0) continue;
                int w = 0, h = 0, xoff = 0, yoff = 0;
                unsigned char* want = stbtt_GetGlyphSDF(&info, scale, gi, pad, 128, dist_scale, &w, &h, &xoff, &yoff);
                glr::GlyphSdf got;
                const bool ok = glr::BakeGlyphSdf(info, scale, gi, pad, 128, dist_scale, got);
                // The library returns null for a glyph without an outline, such as the space. The
                // bake must then report false too.
                ASSERT_EQ(ok, want != nullptr) << path << " U+" << std::hex << cp;
                if (!want) continue;
                ++baked;
                EXPECT_EQ(got.width, w);
                EXPECT_EQ(got.height, h);
                EXPECT_EQ(got.xoff, xoff);
                EXPECT_EQ(got.yoff, yoff);
                // Copied so that the library's buffer can be freed before the assertion below,
                // which leaves the test when it fails.
                const std::vector<unsigned char> expected(want, want + static_cast<size_t>(w) * h);
                stbtt_FreeSDF(want, nullptr);
                ASSERT_EQ(got.pixels, expected) << path << " at " << px << " px, U+" << std::hex << cp;
            }
            // Keeps the test from passing with few or no glyphs compared.
            EXPECT_GT(baked, 250) << path;
        }
    }
}
