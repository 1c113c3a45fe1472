// Queries against the physics world.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace eng {

enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
    Vec3 point{0, 0, 0};        // world space
    Vec3 normal{0, 0, 0};       // unit, facing the ray's origin
    float distance = 0;         // from the origin along the ray
    Ref<Collider> collider;
    Ref<Transform> transform;   // the collider's object's transform
    Ref<Rigidbody> rigidbody;   // the collider's body, or absent
    Vec2 textureCoord{0, 0};    // MeshCollider only: interpolated from the hit triangle
    int triangleIndex = -1;     // MeshCollider only
    GameObject* gameObject() const;
};

namespace Physics {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Casts a ray and reports the nearest hit. `direction` need not be unit
// length. A ray never reports a collider that contains its origin. Objects
// on layers outside `layerMask` are not hit; triggers are hit unless
// `triggers` is Ignore. The world is brought up to date with the transforms first.
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
             uint32_t layerMask = Layers::kDefaultRaycastMask, QueryTriggers triggers = QueryTriggers::Collide,
             RaycastHit* hit = nullptr);
bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
             uint32_t layerMask = Layers::kDefaultRaycastMask, QueryTriggers triggers = QueryTriggers::Collide);

}  // namespace Physics
}  // namespace eng
