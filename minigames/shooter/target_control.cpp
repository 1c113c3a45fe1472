/*
 * Moves the crosshair with the finger and tracks whether it rests on an enemy. Start finds the
 * player and settles the two colours; after that a press stores the grab depth and offset that
 * each drag relies on, while Update overwrites z from the player's position. The trigger callbacks
 * write isHit and repaint, and Update reads isHit to count releases off target, so physics reports
 * and input meet in that flag and in nullHit.
 */
#include "minigames/shooter/target_control.h"

#include <optional>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "shop/looks.h"

using eng::GameObject;
using eng::Vec3;

namespace {

// Null when the reference is empty or no renderer is found, so Paint skips a missing model instead
// of failing.
eng::Material* MaterialOf(const eng::Ref<GameObject>& o) {
    GameObject* go = o.get();
    eng::MeshRenderer* r = go ? go->GetComponentInChildren<eng::MeshRenderer>(true) : nullptr;
    return r ? &r->material() : nullptr;
}

}  // namespace

void TargetControl::Start() {
    player = eng::Ref<GameObject>(gameObject().scene().FindWithTag("Player"));
    if (!player.get()) eng::log::Error(gameObject().DebugName() + ": no active object tagged \"Player\" to follow");
    if (std::optional<eng::Color> chosen = shop::SelectedCrosshairColor()) {
        offTargetColor = *chosen;
        // The glow on an enemy must still stand out: a crosshair close to it glows white instead.
        const auto rgb = [](const eng::Color& c) { return eng::Vec3(c.r, c.g, c.b); };
        // Alpha is left out of the distance. With the default green glow, a chosen pure green is 0
        // away and turns the glow white; yellow (1, 1, 0) is 1.0 away, so the glow stays green.
        if (glm::distance(rgb(*chosen), rgb(onTargetColor)) < kMinGlowContrast) onTargetColor = eng::Color::White();
    }
    Paint(offTargetColor);
}

// An enable that comes before Start returns early, because the shop colour is not applied yet and
// Start does the first paint itself.
void TargetControl::OnEnable() {
    // Shown again for a stage: it starts off target, whatever the last stage left.
    if (!started()) return;
    isHit = false;
    Paint(offTargetColor);
}

void TargetControl::Paint(const eng::Color& c) {
    if (eng::Material* m = MaterialOf(crosshair)) {
        m->SetColor(c);
        m->SetColor("_EmissionColor", c);
    }
    if (eng::Material* m = MaterialOf(laserSight)) m->SetColor(c);
}

void TargetControl::Update() {
    if (GameObject* p = player.get()) {
        eng::Transform& t = transform();
        const Vec3 pos = t.position();
        t.SetPosition({pos.x, pos.y, p->transform().position().z + kAhead});
    }
    NullHitControl();
    eng::log::Info(std::to_string(nullHit));
}

void TargetControl::NullHitControl() {
    if (!isHit && eng::Input::GetMouseButtonUp(0)) ++nullHit;
}

void TargetControl::OnMouseDown() {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    const Vec3 pos = transform().position();
    screenPoint = cam->WorldToScreenPoint(pos);
    const eng::Vec2 m = eng::Input::mousePosition();
    offSet = pos - cam->ScreenToWorldPoint({m.x, m.y, screenPoint.z + kPressDepthOffset});
}

void TargetControl::OnMouseDrag() {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    const eng::Vec2 m = eng::Input::mousePosition();
    const Vec3 p = cam->ScreenToWorldPoint({m.x, m.y, screenPoint.z});
    // z is not clamped, since Update replaces it. A finger point of 1.5 plus an offset of 0.4
    // gives x = 1.9, held at 1.65.
    transform().SetPosition({eng::Clamp(p.x + offSet.x, kMinX, kMaxX), eng::Clamp(p.y + offSet.y, kMinY, kMaxY),
                             p.z + offSet.z});
    if (GameObject* hint = tutorial.get()) hint->SetActive(false);
}

void TargetControl::OnTriggerStay(eng::Collider& other) {
    if (!other.gameObject().CompareTag("Enemy")) {
        isHit = false;
        return;
    }
    isHit = true;
    Paint(onTargetColor);
    nullHit = 0;
}

void TargetControl::OnTriggerExit(eng::Collider& other) {
    // Another collider leaving must not put out the glow of an enemy still under the crosshair.
    if (!other.gameObject().CompareTag("Enemy")) return;
    isHit = false;
    Paint(offTargetColor);
}
