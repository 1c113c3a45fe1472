#pragma once
namespace eng {
class Registry;
// PaintableTexture, SpherePainter and the PaintBlendMode names.
void RegisterPaintComponents(Registry& r);
}  // namespace eng
