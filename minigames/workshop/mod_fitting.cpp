/*
 * Lets the player drag weapon parts into matching slots and wins the level when enough are fitted.
 * A press records the part in two class-wide statics and a drag moves it; on release the part
 * slides home while each slot measures its height difference to it. The slot's next trigger report
 * then checks button, distance, identity and tag, and a fit raises GamePlay::weaponStage, which
 * GamePlay polls for the win and DragHint polls to stop its ghost.
 */
#include "minigames/workshop/mod_fitting.h"

#include <algorithm>
#include <cmath>

#include "frame/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween.h"

// Written only by a press. Until the first one _tag is empty, which slots treat as a mismatch and
// show red.
std::optional<std::string> WeaponModControl::_tag;
eng::Ref<eng::GameObject> WeaponModControl::_gameObject;

// --- GamePlay ---

void GamePlay::EndGame() {
    const Weapon* w = _weaponSO.get();
    if (!w) {
        // EndGame runs every frame, so the flag keeps a missing asset to one log line.
        if (!reported_) eng::log::Error("GamePlay on '" + gameObject().name() + "': _weaponSO is not set; the level cannot be won");
        reported_ = true;
        return;
    }
    if (weaponStage != w->stage) return;
    if (GameManager* gm = GameManager::Instance.get()) gm->Win();
}

// --- WeaponModControl ---

void WeaponModControl::Start() { startPosition = transform().position(); }

void WeaponModControl::BackToStartPosition() {
    if (eng::Input::GetMouseButtonUp(0)) eng::tween::MoveTo(transform(), startPosition, kReturnTime);
}

void WeaponModControl::OnMouseDown() {
    _tag = gameObject().tag();
    _gameObject = gameObject();
    // The slide back from the last release would pull the part from under the finger.
    eng::TweenEngine::Get().KillTweensOf(gameObject());
    const eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    const eng::Vec3 pos = transform().position();
    screenPoint = cam->WorldToScreenPoint(pos);
    const eng::Vec2 m = eng::Input::mousePosition();
    offSet = pos - cam->ScreenToWorldPoint({m.x, m.y, screenPoint.z + 0.05f});
}

void WeaponModControl::OnMouseDrag() {
    const eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    const eng::Vec2 m = eng::Input::mousePosition();
    const eng::Vec3 p = cam->ScreenToWorldPoint({m.x, m.y, screenPoint.z});
    transform().SetPosition({p.x + offSet.x, std::clamp(p.y + offSet.y, kMinHeight, kMaxHeight), p.z + offSet.z});
}

// --- MatchControl ---

void MatchControl::ReportOnce(const std::string& key, const std::string& what) {
    // insert reports true only for a key not seen before, so a repeated problem is logged once per
    // slot and key.
    if (reported_.insert(key).second) eng::log::Error("MatchControl on '" + gameObject().name() + "': " + what);
}

void MatchControl::Start() {
    _meshRenderer = GetComponent<eng::MeshRenderer>();
    if (!_meshRenderer) ReportOnce("renderer", "the slot has no MeshRenderer; it shows no colours");
    if (transform().childCount() > 0)
        smokeParticle = transform().GetChild(0).gameObject();
    else
        ReportOnce("smoke", "the slot has no child 0 (its smoke); a fit puffs nothing");
}

eng::Material* MatchControl::SlotMaterial() {
    eng::MeshRenderer* mr = _meshRenderer.get();
    return mr ? &mr->material() : nullptr;
}

bool MatchControl::ButtonDown() {
    isPressed = eng::Input::GetMouseButton(0);
    return isPressed;
}

void MatchControl::DistanceControl() {
    // Unknown again from every press until the release measures it.
    if (eng::Input::GetMouseButtonDown(0)) distanceY = std::numeric_limits<float>::infinity();
    // Only height is compared; being near sideways is left to the trigger. A part at 0.55 over a
    // slot at 0.50 gives 0.05 and can fit. If the last part no longer exists, the distance stays
    // infinite.
    if (eng::Input::GetMouseButtonUp(0))
        if (eng::GameObject* last = WeaponModControl::_gameObject.get())
            distanceY = std::fabs(last->transform().position().y - transform().position().y);
}

void MatchControl::OnTriggerStay(eng::Collider& other) {
    if (fitted_) return;
    eng::Material* m = SlotMaterial();
    const auto& tag = WeaponModControl::_tag;
    // The tag judged here is that of the last pressed part, not of the reported collider, so the
    // colour shows whether the part in hand belongs here.
    if (!tag || *tag != gameObject().tag()) {
        if (m) {
            m->SetFloat("_GlowIntensity", kStayGlow);
            m->SetColor(kRed);
        }
        return;
    }
    if (m) {
        m->SetColor(kGreen);
        m->SetFloat("_GlowIntensity", kStayGlow);
    }
    // ButtonDown also refreshes isPressed. Infinity is not below the limit, so an unmeasured
    // distance ends here.
    if (ButtonDown() || !(distanceY < kFitDistance)) return;
    // Only the part just released fits; anything else resting here is not it.
    if (&other.gameObject() != WeaponModControl::_gameObject.get() || other.gameObject().tag() != gameObject().tag())
        return;
    Fit(other);
}

void MatchControl::Fit(eng::Collider& other) {
    // Set before anything else so that further reports, even while the colliders still exist,
    // neither count a second fit nor tint the real material.
    fitted_ = true;
    if (eng::MeshRenderer* mr = _meshRenderer.get()) {
        if (_newMaterial)
            mr->SetSharedMaterial(_newMaterial);
        else
            ReportOnce("material", "_newMaterial is not set; the slot keeps its hologram");
    }
    if (eng::GameObject* smoke = smokeParticle.get()) smoke->SetActive(true);
    if (GamePlay* gp = _gamePlay.get()) {
        ++gp->weaponStage;
        eng::log::Info(std::to_string(gp->weaponStage));
    } else {
        ReportOnce("gamePlay", "_gamePlay is not set; the fit is not counted");
    }
    eng::GameObject& part = other.gameObject();
    if (auto* mr = part.GetComponent<eng::MeshRenderer>()) mr->SetEnabled(false);
    eng::Destroy(GetComponent<eng::BoxCollider>());
    eng::Destroy(part.GetComponent<eng::BoxCollider>(), 0.2f);
}

void MatchControl::OnTriggerExit(eng::Collider&) {
    if (fitted_) return;
    if (eng::Material* m = SlotMaterial()) {
        m->SetFloat("_GlitchIntensity", 0);
        m->SetFloat("_GlowIntensity", kLeaveGlow);
        m->SetColor(kYellow);
    }
}

// --- DragHint ---

void DragHint::Start() {
    if (!part || !slot) eng::log::Error("DragHint on '" + gameObject().name() + "': part and slot must both be set");
}

void DragHint::Update() {
    eng::MeshRenderer* mr = GetComponent<eng::MeshRenderer>();
    eng::GameObject* p = part.get();
    eng::GameObject* s = slot.get();
    const GamePlay* gp = gamePlay.get();
    if (!done_ && gp && gp->weaponStage > 0) {
        done_ = true;
        if (eng::GameObject* l = label.get()) l->SetActive(false);
    }
    showing_ = !done_ && p && s && !eng::Input::GetMouseButton(0);
    if (mr) mr->SetEnabled(showing_);
    if (!showing_) {
        // After each release the glide begins again at the part.
        t_ = 0;
        return;
    }
    const auto* mod = p->GetComponent<WeaponModControl>();
    // The part may still be sliding home, so its recorded start is preferred; that is only filled
    // in once its Start has run, hence the fallback to the live position.
    const eng::Vec3 from = mod && mod->started() ? mod->start() : p->transform().position();
    const eng::Vec3 to = s->transform().position();
    // The floor of 0.05 keeps the divisions below valid when travelTime is zero or negative. The
    // defaults give 1.1 + 0.7 = 1.8 s.
    const float cycle = std::max(0.05f, travelTime) + std::max(0.f, pause);
    t_ = std::fmod(t_ + eng::Time::deltaTime(), cycle);
    // Capped at 1, so with the defaults the ghost rests in the slot from 1.1 s to 1.8 s.
    const float k = std::min(1.f, t_ / std::max(0.05f, travelTime));
    transform().SetPosition(from + (to - from) * eng::ease::Evaluate(eng::Ease::InOutSine, k));
    // Fades in as it leaves the part and out while it rests in the slot.
    const float fadeIn = std::min(1.f, t_ / 0.2f);
    // The last 0.25 s of the cycle fade out: at 1.7 s of 1.8 this is 0.1 / 0.25 = 0.4.
    const float fadeOut = std::clamp((cycle - t_) / 0.25f, 0.f, 1.f);
    if (mr) {
        eng::Color c = mr->material().color();
        c.a = std::min(fadeIn, fadeOut);
        mr->material().SetColor(c);
    }
}
