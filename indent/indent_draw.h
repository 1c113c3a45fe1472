// A surface that takes dents: it owns an indent map (a render texture that its
// own material reads as "_Indentmap") and stamps `stampTexture` into it.
//
// Scene data: { "type": "IndentDraw", "texture": "tex/solid/000000",
//   "stampTexture": "tex/radial/16", "tempTestRenderTexture": "rendertexture/sand/512x512",
//   "rtWidth": 512, "rtHeight": 512, "mat": "materials/indent/stamp" }
// The surface needs a MeshRenderer (whose material reads the map) and a
// MeshCollider, so ray hits carry texture coordinates.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace Fenwarl::IndentSurface {

class IndentDraw : public eng::Component {
  public:
    std::shared_ptr<eng::Texture2D> texture;                    // the map's starting content
    std::shared_ptr<eng::Texture2D> stampTexture;               // one dent; its size in map pixels
    std::shared_ptr<eng::RenderTexture> tempTestRenderTexture;  // the indent map
    int rtWidth = 512;   // size of the copy taken before each stamp
    int rtHeight = 512;
    std::shared_ptr<eng::Material> mat;                         // the stamping material

    void Awake() override;
    void OnDestroy() override;

    // Stamps where `hit` landed, if its collider belongs to this very object.
    void IndentAt(const eng::RaycastHit& hit);

    // The map being stamped (the same object as tempTestRenderTexture).
    const std::shared_ptr<eng::RenderTexture>& targetTexture() const { return targetTexture_; }
    const std::shared_ptr<eng::RenderTexture>& auxTexture() const { return auxTexture_; }
    // Stamps centred at pixel (x, y) of the map, y counted from the bottom.
    void DrawAt(float x, float y);

  private:
    std::shared_ptr<eng::RenderTexture> targetTexture_;
    std::shared_ptr<eng::RenderTexture> auxTexture_;
};

// On a rolling object with a Rigidbody: each frame a torque (v, 0, -h) from
// the "Vertical" and "Horizontal" axes, and a stamp on the surface straight
// below (an unlimited ray down; put the object on "Ignore Raycast").
class IndentActor : public eng::Component {
  public:
    void Update() override;
};

}  // namespace Fenwarl::IndentSurface
