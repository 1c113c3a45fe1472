/*
 * Installs the id resolvers, then describes the three render components to the registry, where
 * plain fields bind a data name straight to a member and the material goes through a lambda and a
 * setter.
 */
#include "platform/render/register.h"

#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/resolvers.h"

namespace eng {

void RegisterRenderComponents(Registry& r) {
    InstallRenderResolvers();
    r.Add<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("backgroundTop", &Camera::backgroundTop)
        .Field("backgroundBottom", &Camera::backgroundBottom)
        .Field("clearColor", &Camera::clearColor);
    r.Add<Light>("Light")
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("ambient", &Light::ambient);
    r.Add<MeshRenderer>("MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh)
        .Field("castShadows", &MeshRenderer::castShadows)
        .FieldFn("material", [](MeshRenderer& m, const Json& j, LoadContext& ctx) {
            // A failed read returns its message before the setter runs, so the renderer keeps the
            // material it had; an empty string means success.
            std::shared_ptr<Material> mat;
            std::string err = FieldCodec<std::shared_ptr<Material>>::Read(j, ctx, mat);
            if (err.empty()) m.SetSharedMaterial(mat);
            return err;
        });
}

}  // namespace eng
