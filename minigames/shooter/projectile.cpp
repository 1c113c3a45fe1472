#include "minigames/shooter/projectile.h"

#include <algorithm>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "shop/looks.h"

using eng::GameObject;

void Projectile::Start() {
    eng::Rigidbody* body = GetComponent<eng::Rigidbody>();
    if (!body) {
        eng::log::Error(gameObject().DebugName() + ": Projectile needs a Rigidbody to fly");
    } else {
        body->useGravity = false;
        body->SetVelocity(transform().forward() * speed);
    }
    gameObject().scene().Destroy(&gameObject(), lifetime);
}

void Projectile::OnCollisionEnter(const eng::Collision& c) {
    if (hit_) return;
    hit_ = true;
    GameObject& self = gameObject();
    if (impactEffect) {
        const eng::Vec3 at = c.contacts.empty() ? transform().position() : c.contacts.front().point;
        const eng::Vec3 normal = c.contacts.empty() ? -transform().forward() : -c.contacts.front().normal;
        if (GameObject* spark = self.scene().Instantiate(*impactEffect, at, eng::LookRotation(normal)))
            self.scene().Destroy(spark, impactLifetime);
    }
    self.scene().Destroy(&self);
}

namespace {

// The material `base` with main colour `c`, made once per pair. Entries keep
// their base alive, so a key's address is never reused by another material;
// the tinted copy lives as long as a renderer wears it.
std::shared_ptr<eng::Material> Tinted(const std::shared_ptr<eng::Material>& base, const eng::Color& c) {
    struct Entry {
        std::shared_ptr<eng::Material> base;
        eng::Color color;
        std::weak_ptr<eng::Material> made;
    };
    static std::vector<Entry> cache;
    auto it = std::find_if(cache.begin(), cache.end(), [&](const Entry& e) {
        return e.base == base && e.color.r == c.r && e.color.g == c.g && e.color.b == c.b && e.color.a == c.a;
    });
    if (it == cache.end()) it = cache.insert(cache.end(), Entry{base, c, {}});
    if (auto m = it->made.lock()) return m;
    auto m = base ? std::make_shared<eng::Material>(*base) : std::make_shared<eng::Material>();
    m->SetColor(c);
    it->made = m;
    return m;
}

}  // namespace

void UniformColors::Apply() {
    if (wearSelected) {
        const shop::Outfit o = shop::SelectedOutfit();
        uniformColor = o.jacket;
        vestColor = o.gear;
        skinColor = o.skin;
        helmetColor = o.helmet;
        bootColor = o.boots;
    }
    // One material per colour, shared by every part that wears it (also across
    // bodies), so the renderer draws all limbs of a colour and shape at once.
    auto paint = [](const std::vector<eng::Ref<GameObject>>& parts, const eng::Color& c) {
        for (const auto& p : parts)
            if (GameObject* go = p.get())
                for (eng::MeshRenderer* r : go->GetComponentsInChildren<eng::MeshRenderer>(true))
                    r->SetSharedMaterial(Tinted(r->sharedMaterial(), c));
    };
    paint(uniform, uniformColor);
    paint(vest, vestColor);
    paint(skin, skinColor);
    paint(helmet, helmetColor);
    paint(boots, bootColor);
}

void ShowWhileActive::OnEnable() {
    if (GameObject* h = hint.get(); h && !dismissed_) h->SetActive(true);
}

void ShowWhileActive::OnDisable() {
    GameObject* h = hint.get();
    if (!h) return;
    if (!h->activeSelf()) dismissed_ = true;
    h->SetActive(false);
}
