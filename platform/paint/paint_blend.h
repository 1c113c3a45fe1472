// How a painter changes the texels it reaches.
//
// ReplaceCustom: a painted texel moves towards `color` x `texture` sampled
// at the texel's own texture coordinate, in the channels that `channelMask`
// lets through (1 = painted, 0 = kept; values between scale the change). A
// null texture counts as plain white, so the target is just `color`.
#pragma once

#include <memory>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace eng {

enum class PaintBlendMode { ReplaceCustom = 0 };

struct PaintBlend {
    PaintBlendMode mode = PaintBlendMode::ReplaceCustom;
    Color color = Color::White();
    std::shared_ptr<Texture2D> texture;  // null = white
    Vec4 channelMask{1, 1, 1, 1};        // r, g, b, a; each 0..1

    static PaintBlend ReplaceCustom(const Color& color, std::shared_ptr<Texture2D> texture,
                                    const Vec4& channelMask = {1, 1, 1, 1}) {
        PaintBlend b;
        b.color = color;
        b.texture = std::move(texture);
        b.channelMask = channelMask;
        return b;
    }
};

// One stroke: a sphere in world space and how it paints.
struct PaintStroke {
    Vec3 center{0, 0, 0};  // world units
    float radius = 0.1f;   // world units; <= 0 paints nothing
    // Share of the radius painted at full strength (0 = soft all the way
    // from the centre, 1 = a hard edge). Beyond it strength falls smoothly
    // to 0 at the radius.
    float hardness = 0.5f;
    float opacity = 1.f;   // 0..1, scales the strength everywhere
    PaintBlend blend;
};

// Strength (0..1) of a stroke at `distance` from its centre, before opacity.
float StrokeFalloff(float distance, float radius, float hardness);

}  // namespace eng
