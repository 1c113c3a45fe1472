// Signed-distance bitmaps of glyphs, for the text atlas. Internal to platform/gl.
//
// BakeGlyphSdf gives exactly the bytes of stb_truetype's stbtt_GetGlyphSDF
// (same box, same distances, same rounding) in a fraction of its time: that
// routine measures every pixel against every edge of the outline, while
// distances here are only worked out for the edges near a pixel's row, and
// only until the clamp of the byte range makes farther edges irrelevant.
#pragma once

#include <stb_truetype.h>

#include <vector>

namespace eng::glr {

struct GlyphSdf {
    std::vector<unsigned char> pixels;  // width x height, row 0 at the top
    int width = 0, height = 0;
    int xoff = 0, yoff = 0;  // the box's top-left from the pen, y down (pixels)
};

// False for a glyph without ink (a space): nothing to bake.
bool BakeGlyphSdf(const stbtt_fontinfo& info, float scale, int glyph, int padding, unsigned char onedge_value,
                  float pixel_dist_scale, GlyphSdf& out);

}  // namespace eng::glr
