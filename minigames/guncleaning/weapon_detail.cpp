/*
 * Builds the weapon's list of cells from the children of a parent object, switches those cells
 * back on between phases, and draws the random skin.
 */
#include "minigames/guncleaning/weapon_detail.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/services/random.h"

void WeaponDetail::ColliderSetup() {
    eng::GameObject* parent = colliderParentGO.get();
    const std::string who = "WeaponDetail on '" + gameObject().name() + "'";
    if (!parent) {
        eng::log::Error(who + ": colliderParentGO is not set; the weapon has no cells");
        return;
    }
    for (eng::Transform* child : parent->transform().children()) {
        eng::GameObject& cell = child->gameObject();
        // A child already marked for destruction may still be listed under the parent; counting it
        // would leave a cell that cannot be cleared.
        if (cell.destroying()) continue;
        eng::BoxCollider* box = cell.GetComponent<eng::BoxCollider>();
        if (!box) {
            eng::log::Warning(who + ": cell '" + cell.name() + "' has no box collider; it is skipped");
            continue;
        }
        colliderList.push_back(eng::Ref<eng::BoxCollider>(box));
    }
}

std::shared_ptr<eng::Texture2D> WeaponDetail::GetTextureRandom() const {
    if (skinTexture.empty()) return nullptr;
    // Relies on Range leaving out its upper bound: three skins give Range(0, 3), so index 0, 1 or
    // 2.
    return skinTexture[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(skinTexture.size())))];
}

void WeaponDetail::OpenAllCollider() {
    for (const auto& c : colliderList)
        if (eng::BoxCollider* box = c.get()) box->SetEnabled(true);
}
