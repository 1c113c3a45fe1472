/*
 * Binds the two paint components' settings to the names they are loaded by. Direct members are
 * bound by member pointer; the painter's blend settings go through small readers that decode JSON
 * into them.
 */
#include "platform/paint/register.h"

#include "platform/core/registry.h"
#include "platform/paint/paintable_texture.h"
#include "platform/paint/sphere_painter.h"

namespace eng {

void RegisterPaintComponents(Registry& r) {
    // The one blend mode name registered here, "ReplaceCustom", stands for enum value 0.
    EnumNames::Register<PaintBlendMode>({{"ReplaceCustom", 0}});
    r.Add<PaintableTexture>("PaintableTexture")
        .Field("resolution", &PaintableTexture::resolution)
        .Field("textureProperty", &PaintableTexture::textureProperty);
    r.Add<SpherePainter>("SpherePainter")
        .Field("radius", &SpherePainter::radius)
        .Field("hardness", &SpherePainter::hardness)
        .Field("opacity", &SpherePainter::opacity)
        .FieldFn("blendMode",
                 [](SpherePainter& p, const Json& j, LoadContext& ctx) {
                     // A member pointer of SpherePainter cannot name a field inside its `blend`
                     // object, so this and the three readers below reach it through the instance.
                     return FieldCodec<PaintBlendMode>::Read(j, ctx, p.blend.mode);
                 })
        .FieldFn("color",
                 [](SpherePainter& p, const Json& j, LoadContext& ctx) {
                     return FieldCodec<Color>::Read(j, ctx, p.blend.color);
                 })
        .FieldFn("texture",
                 [](SpherePainter& p, const Json& j, LoadContext& ctx) {
                     return FieldCodec<std::shared_ptr<Texture2D>>::Read(j, ctx, p.blend.texture);
                 })
        .FieldFn("channelMask", [](SpherePainter& p, const Json& j, LoadContext& ctx) {
            return FieldCodec<Vec4>::Read(j, ctx, p.blend.channelMask);
        });
}

}  // namespace eng
