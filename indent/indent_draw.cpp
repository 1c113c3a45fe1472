#include "indent/indent_draw.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/graphics.h"
#include "platform/render/mesh_renderer.h"

namespace Fenwarl::IndentSurface {

namespace {
std::string Where(const eng::Component& c) { return "IndentDraw on '" + c.gameObject().name() + "'"; }
}  // namespace

void IndentDraw::Awake() {
    targetTexture_ = tempTestRenderTexture;
    if (rtWidth < 1 || rtHeight < 1 || rtWidth > 8192 || rtHeight > 8192) {
        eng::log::Error(Where(*this) + ": rtWidth x rtHeight " + std::to_string(rtWidth) + "x" +
                        std::to_string(rtHeight) + " is not a usable size; using 512x512");
        rtWidth = rtHeight = 512;
    }
    if (!targetTexture_) {
        eng::log::Error(Where(*this) + ": no tempTestRenderTexture set; stamping into a map of its own");
        targetTexture_ = std::make_shared<eng::RenderTexture>(rtWidth, rtHeight);
    }
    auxTexture_ = std::make_shared<eng::RenderTexture>(rtWidth, rtHeight, 32);
    if (auto* r = GetComponent<eng::MeshRenderer>())
        r->material().SetTexture("_Indentmap", targetTexture_);
    else
        eng::log::Error(Where(*this) + ": no MeshRenderer, so the dents are not shown");
    if (texture)
        eng::Graphics::Blit(*texture, *targetTexture_);
    else
        targetTexture_->Fill({0, 0, 0, 255});
    if (!stampTexture) eng::log::Error(Where(*this) + ": no stampTexture set; nothing will be stamped");
    if (!mat) eng::log::Error(Where(*this) + ": no mat (stamping material) set; nothing will be stamped");
}

void IndentDraw::OnDestroy() {
    // The copy is this component's own; the map belongs to the scene's data.
    auxTexture_.reset();
    targetTexture_.reset();
}

void IndentDraw::IndentAt(const eng::RaycastHit& hit) {
    eng::Collider* collider = hit.collider.get();
    if (!collider || &collider->gameObject() != &gameObject() || !targetTexture_) return;
    DrawAt(hit.textureCoord.x * static_cast<float>(targetTexture_->width()),
           hit.textureCoord.y * static_cast<float>(targetTexture_->height()));
}

void IndentDraw::DrawAt(float x, float y) {
    if (!targetTexture_ || !auxTexture_ || !stampTexture || !mat) return;
    const float W = static_cast<float>(targetTexture_->width()), H = static_cast<float>(targetTexture_->height());
    const float w = static_cast<float>(stampTexture->width()), h = static_cast<float>(stampTexture->height());
    // 1. The map as it is before this stamp.
    eng::Graphics::Blit(*targetTexture_, *auxTexture_);
    // 2. Draw into the map in pixels, origin top-left, y down.
    eng::Graphics::SetActive(targetTexture_.get());
    eng::Graphics::PushMatrix();
    eng::Graphics::LoadPixelMatrix(0, W, H, 0);
    // 3. Nearest integer, halves to the even neighbour (the default rounding mode).
    const float X = std::nearbyint(x), Y = std::nearbyint(y);
    // 4. The stamp's rectangle, centred on (X, Y) counted from the bottom.
    const float left = X - w * 0.5f, top = (H - Y) - h * 0.5f;
    // 5. The stamp, where it lands, and the map before it.
    mat->SetTexture("_MainTex", stampTexture);
    mat->SetVector("_SourceTexCoords", {left / W, 1.f - top / H - h / H, w / W, h / H});
    mat->SetTexture("_SurfaceTex", auxTexture_);
    // 6.
    eng::Graphics::DrawTexture({left, top, w, h}, *stampTexture, *mat);
    // 7. The earlier target is not restored: drawing goes back to the screen.
    eng::Graphics::PopMatrix();
    eng::Graphics::SetActive(nullptr);
}

void IndentActor::Update() {
    const float v = eng::Input::GetAxis("Vertical");
    const float h = eng::Input::GetAxis("Horizontal");
    if (auto* body = GetComponent<eng::Rigidbody>())
        body->AddTorque({v, 0, -h}, eng::ForceMode::Force);
    // (The editor's guide line one unit down has no counterpart in the game.)
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(transform().position(), {0, -1, 0}, hit, eng::Physics::kInfinity)) return;
    eng::Collider* below = hit.collider.get();
    if (!below) return;
    // Only the hit collider's own object counts, not its parents.
    if (auto* surface = below->gameObject().GetComponent<IndentDraw>()) surface->IndentAt(hit);
}

}  // namespace Fenwarl::IndentSurface
