// The weapon being cleaned: its grid of cells, the tool's travel box and
// its looks. Sits on the weapon's object, tagged "Player".
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/render/texture.h"

class WeaponDetail : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "WeaponDetail";

    // Parent of the grid: each child is one cell with a box collider, tagged "Finish".
    eng::Ref<eng::GameObject> colliderParentGO;
    // The cells in child order; empty in the scene, filled by ColliderSetup.
    std::vector<eng::Ref<eng::BoxCollider>> colliderList;
    // Bounds of the tool's world x and y (z unused).
    eng::Vec3 maxVector{0, 0, 0};
    eng::Vec3 MinVector{0, 0, 0};
    // The clean look, and the skins the spray's texture is drawn from.
    std::shared_ptr<eng::Texture2D> cleanTexture;
    std::vector<std::shared_ptr<eng::Texture2D>> skinTexture;

    // Appends the box collider of each child of colliderParentGO, child 0
    // first. A child without one is skipped with a warning; a missing parent
    // is an error line.
    void ColliderSetup();
    int ColliderCount() const { return static_cast<int>(colliderList.size()); }
    // A skin at a random index, each equally likely; nullptr when there are none.
    std::shared_ptr<eng::Texture2D> GetTextureRandom() const;
    // Enables every cell collider of colliderList.
    void OpenAllCollider();
};

// An empty component kept so scenes that place it load.
class WeaponPaint : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "WeaponPaint";
    void Start() override {}
    void Update() override {}
};
