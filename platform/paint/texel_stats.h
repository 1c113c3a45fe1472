// Counting painted texels, for tests, bots and progress read-outs.
//
// Only surface texels of a paintable count (the gutter around its islands
// does not). A texel is "near" when every channel (r, g, b, a; 0..1) differs
// by at most `tolerance`. Costs one pass over the texture: not for every frame.
#pragma once

#include "platform/core/math.h"
#include "platform/paint/paintable_texture.h"
#include "platform/render/texture.h"

namespace eng {

// Share (0..1) of surface texels near `color`; 0 when not prepared.
float ShareNearColor(const PaintableTexture& paintable, const Color& color, float tolerance = 0.08f);
// Share of surface texels near `color` x `texture` at the texel's coordinate
// (what a ReplaceCustom stroke with that colour and texture leaves).
float ShareNearTexture(const PaintableTexture& paintable, const Texture2D& texture,
                       const Color& color = Color::White(), float tolerance = 0.08f);
// Share of all texels of a plain texture near `color`.
float ShareNearColor(const Texture2D& texture, const Color& color, float tolerance = 0.08f);

}  // namespace eng
