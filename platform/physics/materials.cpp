// Surface materials: each contact point takes its friction, bounciness and
// rolling friction from the two colliders it joins (compound children and
// mesh triangles included), through Bullet's contact-added callback.
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/physics/world_internal.h"

namespace eng::phys {
namespace {

// Starts from the world's default `d` and replaces just the fields the collider sets, so an unset
// field keeps the default. A wrapper with no collider id, or whose collider is gone, gets the
// default whole. Values are clamped at this point: a friction of -1 counts as 0, a bounciness of
// 1.5 as 1.
PhysicsWorld::Material Surface(const btCollisionObjectWrapper* w, const PhysicsWorld::Material& d) {
    PhysicsWorld::Material m = d;
    const ColliderRec* rec = g_impl ? g_impl->ColliderOf(ColliderIdOf(w)) : nullptr;
    const Collider* c = rec ? rec->ref.get() : nullptr;
    if (!c) return m;
    if (c->friction) m.friction = std::max(*c->friction, 0.f);
    if (c->bounciness) m.bounciness = std::clamp(*c->bounciness, 0.f, 1.f);
    if (c->rollingFriction) m.rollingFriction = std::max(*c->rollingFriction, 0.f);
    return m;
}

// Friction multiplies, so 0.5 on 0.6 gives 0.3 and one frictionless side makes the contact slide;
// bounciness and rolling friction take the larger side. The result replaces what Bullet combined
// from the two bodies' own settings.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    if (!g_impl) return false;
    const PhysicsWorld::Material a = Surface(w0, g_impl->material), b = Surface(w1, g_impl->material);
    cp.m_combinedFriction = a.friction * b.friction;
    cp.m_combinedRestitution = std::max(a.bounciness, b.bounciness);
    cp.m_combinedRollingFriction = std::max(a.rollingFriction, b.rollingFriction);
    return true;
}

}  // namespace

void InstallMaterialCallback() { gContactAddedCallback = CombineMaterials; }

// Bullet calls the contact-added callback just for contacts where at least one object carries this
// flag.
void UseColliderMaterials(btCollisionObject& o) {
    o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

// std::max and std::clamp would let a NaN through, so non-finite values get a fallback first.
PhysicsWorld::Material ClampMaterial(PhysicsWorld::Material m) {
    m.friction = std::isfinite(m.friction) ? std::max(m.friction, 0.f) : 0.6f;
    m.bounciness = std::isfinite(m.bounciness) ? std::clamp(m.bounciness, 0.f, 1.f) : 0.f;
    m.rollingFriction = std::isfinite(m.rollingFriction) ? std::max(m.rollingFriction, 0.f) : 0.f;
    return m;
}

void ReadMaterial(const nlohmann::json& j, PhysicsWorld::Material& m) {
    if (!j.is_object()) {
        log::Warning("project.json: \"defaultMaterial\" must be {\"friction\": 0.6, \"bounciness\": 0}");
        return;
    }
    auto one = [&](const char* key, float& out, float lo, float hi) {
        auto it = j.find(key);
        if (it == j.end()) return;
        // The negated comparisons make a NaN fail too, and a rejected value leaves `out` as it
        // was.
        if (!it->is_number() || !(it->get<float>() >= lo) || !(it->get<float>() <= hi)) {
            log::Warning(std::string("project.json: defaultMaterial.") + key + " must be a number in " +
                         (hi > 1e30f ? "0 or more" : "0..1") + ", got " + it->dump() + "; keeping " +
                         std::to_string(out));
            return;
        }
        out = it->get<float>();
    };
    one("friction", m.friction, 0.f, 3.4e38f);
    one("bounciness", m.bounciness, 0.f, 1.f);
    one("rollingFriction", m.rollingFriction, 0.f, 3.4e38f);
}

}  // namespace eng::phys
