/*
 * Gives a renderer its private material copy on demand and drops it on replacement.
 */
#include "platform/render/mesh_renderer.h"

namespace eng {

Material& MeshRenderer::material() {
    if (!instance_) {
        // With no shared material the instance starts as a default Material, so the reference
        // returned is still valid.
        instance_ = shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>();
        if (!instance_->name.empty()) instance_->name += " (Instance)";
    }
    return *instance_;
}

std::shared_ptr<Material> MeshRenderer::materialInstance() {
    material();
    return instance_;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    shared_ = std::move(m);
    instance_.reset();
}

}  // namespace eng
