// Drawing into render textures, on the CPU. The pixels of a RenderTexture
// live in memory, so headless runs and tests read exactly what was drawn; the
// GL renderer uploads a render texture whenever its version moves.
//
//   Graphics::Blit(start, map);                      // whole texture, no material
//   Graphics::SetActive(&map);
//   Graphics::PushMatrix();
//   Graphics::LoadPixelMatrix(0, W, H, 0);           // origin top-left, y down
//   Graphics::DrawTexture({40, 65, 20, 20}, stamp, stampMaterial);
//   Graphics::PopMatrix();
//   Graphics::SetActive(nullptr);
//
// A material drawn this way is combined with the target by the CPU rule its
// shader names (data, like every shader name): "indent-stamp" deepens the
// target's previous content read through "_SurfaceTex" at
// "_SourceTexCoords" by the stamp's red channel times alpha (times
// "_Strength", 1 when unset); "unlit" (and any other name, with one warning)
// writes texture x "_Color" blended over the target by its alpha.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace eng {

// A rectangle in the current drawing matrix's units: (x, y) is its corner
// nearest the matrix's origin, (width, height) grow away from it.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

namespace Graphics {

// Copies `source` over the whole of `target` (nearest scaling when the sizes
// differ) and marks the target changed.
void Blit(const Texture2D& source, RenderTexture& target);

// The render target that DrawTexture writes into; nullptr (the screen) draws nothing.
void SetActive(RenderTexture* target);
RenderTexture* Active();

// The drawing matrix maps rectangles to the target's pixels. LoadPixelMatrix
// says which coordinate each edge of the target has: (0, W, H, 0) puts the
// origin at the top-left corner with y growing downwards; (0, W, 0, H) at the
// bottom-left. Push/Pop save and restore it (the default maps the unit square).
void LoadPixelMatrix(float left, float right, float bottom, float top);
void PushMatrix();
void PopMatrix();

// Draws `texture` stretched over `rect` of the active target through
// `material`'s rule. Only target pixels whose centres lie inside the
// rectangle change; the part outside the target is clipped.
void DrawTexture(const PixelRect& rect, const Texture2D& texture, const Material& material);

}  // namespace Graphics
}  // namespace eng
