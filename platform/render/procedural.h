// Textures made in code, by id. Every generator is deterministic: the same id
// (and seed) always gives the same pixels, on every machine.
//
// Ids (all start with "tex/"; colours are hex RRGGBB or RRGGBBAA; [..] optional):
//   tex/white, tex/black, tex/grey, tex/normal-flat
//   tex/solid/RRGGBB                   one colour (4x4)
//   tex/checker[/A/B[/cells]]          checkerboard, default grey/white, 8 cells
//   tex/stripes[/A/B[/count]]          horizontal stripes (vary with v), default 8
//   tex/gradient/A/B                   vertical ramp, A at the bottom (v = 0)
//   tex/noise[/seed]                   soft grey value noise (tiles)
//   tex/metal[/RRGGBB]                 brushed metal, default gun grey
//   tex/camo/<palette>[/seed]          camouflage; palettes from CamoPalettes()
//   tex/grime[/seed]                   dirt overlay: brown, alpha = how dirty (tiles)
//   tex/dirt[/seed]                    opaque mud and grease
//   tex/radial/<size>                  a soft round dab (grey 1 at the centre to 0 at the edge), size x size
//   tex/card/<style>/<badge>[/seed]    an ID card face (256x160): header band in the
//                                      style's colour, a photo with a head-and-shoulders
//                                      silhouette, text lines, and a badge; styles from
//                                      CardStyles(), badges "none", "star", "shield"
//   tex/card/<style>/<badge>/<seed>/SKIN/HAIR/SHIRT[/HAT]
//                                      the same with the photo in these colours (a cap
//                                      in HAT when given); the title and the name line
//                                      are left blank for the caller's own text
// Procedural textures are shared through the asset catalogue: copy one before
// painting on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/texture.h"

namespace eng::procedural {

// True when `id` belongs to this module (starts with "tex/").
bool Handles(const std::string& id);
// The texture named by `id`; nullptr and a sentence in `error` when the id is
// malformed. Only the id is checked here: the result is a deferred texture
// (texture.h) of the right size whose pixels are generated on first use.
std::shared_ptr<Texture2D> Make(const std::string& id, std::string& error);

// Reads "RRGGBB" or "RRGGBBAA"; false when malformed.
bool ParseHexColor(const std::string& hex, Rgba8& out);

enum class CardBadge { None, Star, Shield };

// The colours of the person in a card's photo. A hat with alpha 0 is no hat.
struct CardPortrait {
    Rgba8 skin{241, 199, 165, 255};
    Rgba8 hair{42, 29, 20, 255};
    Rgba8 shirt{58, 74, 107, 255};
    Rgba8 hat{0, 0, 0, 0};
};

std::shared_ptr<Texture2D> Solid(Rgba8 c, int size = 4);
std::shared_ptr<Texture2D> Checker(Rgba8 a, Rgba8 b, int cells = 8, int size = 256);
std::shared_ptr<Texture2D> Stripes(Rgba8 a, Rgba8 b, int count = 8, int size = 256);
std::shared_ptr<Texture2D> Gradient(Rgba8 bottom, Rgba8 top, int size = 64);
std::shared_ptr<Texture2D> Noise(uint32_t seed, int size = 256);
std::shared_ptr<Texture2D> Metal(Rgba8 tint, int size = 256);
// nullptr for an unknown palette.
std::shared_ptr<Texture2D> Camo(const std::string& palette, uint32_t seed = 1, int size = 256);
std::shared_ptr<Texture2D> Grime(uint32_t seed = 1, int size = 256);
std::shared_ptr<Texture2D> Dirt(uint32_t seed = 1, int size = 256);
// nullptr for an unknown style.
// With `portrait`, the photo wears its colours (the seed still picks the
// backdrop, head size and hair length); the header title and the name line
// are left blank for the caller's own text.
std::shared_ptr<Texture2D> CardFace(const std::string& style, CardBadge badge, uint32_t seed = 1,
                                    const CardPortrait* portrait = nullptr);

// forest, desert, urban, snow, jungle, navy, pink, tiger, digital
const std::vector<std::string>& CamoPalettes();
// blue, green, red, gold, grey
const std::vector<std::string>& CardStyles();

}  // namespace eng::procedural
