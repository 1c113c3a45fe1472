// Solid meshes from flat outlines: a 2D silhouette (say, the side view of a
// tool) extruded into a slab with rounded, bevelled edges.
//
// The outline lies in the XY plane (x right, y up, world units); the slab is
// centred on z = 0, its front face at z = -depth/2 facing -Z (towards a
// default camera), its back face at +depth/2. Texture coordinates are planar:
// (x, y) over the outline's bounding box mapped to 0..1, the same on the front,
// the back and the sides (so a picture painted on the front shows through to
// the back like a print on a thin card), unless `separateBackUvs` is set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace eng {

struct ExtrudeSettings {
    float depth = 0.2f;            // thickness along Z, > 0
    float bevel = 0.02f;           // width of the rounded edge, 0 = sharp; at most depth / 2
    int bevelSteps = 3;            // cuts across the rounding (1..16)
    float creaseAngle = 35.f;      // degrees; outline corners sharper than this keep hard normals
    bool separateBackUvs = false;  // front (and front half of the sides) in u 0..0.5, back in 0.5..1
    bool keepAspect = false;       // one scale for x and y, so the texture is not stretched
};

// Extrudes `outline`: at least 3 points, in order, either turning direction,
// not closed (the last point is not a copy of the first), not crossing itself.
// The bevel should be smaller than the outline's narrowest feature. Returns
// nullptr and a sentence in `error` for an unusable outline.
std::shared_ptr<Mesh> ExtrudeOutline(const std::vector<Vec2>& outline, const ExtrudeSettings& settings = {},
                                     std::string* error = nullptr);

// Triangulates a simple polygon (ear clipping). Returns index triples into
// `polygon`, counter-clockwise in XY; empty when the polygon is degenerate or
// crosses itself.
std::vector<uint32_t> TriangulatePolygon(const std::vector<Vec2>& polygon);

// Twice the signed area (> 0 for counter-clockwise in XY).
float SignedArea2(const std::vector<Vec2>& polygon);

}  // namespace eng
