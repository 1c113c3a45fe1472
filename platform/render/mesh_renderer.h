// Draws a mesh with a material.
//
// material() makes and keeps an instance of the shared material on first
// use, so changes stay on this renderer; sharedMaterial() is the asset.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace eng {

class MeshRenderer : public Component {
public:
    static constexpr const char* kRefTypeName = "MeshRenderer";

    std::shared_ptr<Mesh> mesh;
    bool castShadows = true;

    // The renderer's own instance (made on first call from the shared material).
    Material& material();
    // The same instance as a shared pointer, for holders that must outlive a
    // later SetSharedMaterial (which drops the renderer's instance; the old
    // one lives on with them but is no longer drawn).
    std::shared_ptr<Material> materialInstance();
    const std::shared_ptr<Material>& sharedMaterial() const { return shared_; }
    // Replaces the material; a later material() call instances the new one.
    void SetSharedMaterial(std::shared_ptr<Material> m);
    void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }
    bool hasInstance() const { return instance_ != nullptr; }
    // What to draw: the instance if made, else the shared material (may be null).
    const Material* drawMaterial() const { return instance_ ? instance_.get() : shared_.get(); }

private:
    std::shared_ptr<Material> shared_;
    std::shared_ptr<Material> instance_;
};

}  // namespace eng
