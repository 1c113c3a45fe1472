// Colliders: the shapes physics sees, and the contact records handed to
// OnCollisionEnter.
//
// A collider takes part while it is enabled and its object is active. It
// belongs to the nearest Rigidbody on its object or an ancestor (the solid
// colliders of one body form one compound shape); without one it is static.
// Sizes are in the object's local space and scale with it. The layer is the
// object's layer. Every setting below may change at run time: the change is
// applied at the next step (or the next ray cast), e.g. a solid blocker that
// becomes a trigger stops blocking at the next step.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"

namespace eng {

class Rigidbody;
struct Mesh;

class Collider : public Component {
public:
    static constexpr const char* kRefTypeName = "Collider";
    enum class Shape { Box, Sphere, Capsule, Mesh };
    ~Collider() override;

    // Triggers report overlaps (OnTrigger*) and block nothing.
    bool isTrigger = false;
    // Local-space offset of the shape from the object's origin (not used by MeshCollider).
    Vec3 center{0, 0, 0};
    // Surface material; unset means the project's default ("defaultMaterial"
    // in project.json, else friction 0.6 and bounciness 0). A contact's
    // friction is the product of its two colliders' (0.6 each: 0.36), its
    // bounciness the larger of the two (0 no bounce, 1 keeps the speed;
    // impacts slower than 0.2 units/s never bounce). Read as contacts form.
    std::optional<float> friction;    // >= 0
    std::optional<float> bounciness;  // 0..1
    // Resistance to rolling, as a lever arm in world units (0 rolls for
    // ever, 0.01 stops a rolling pencil soon); the larger of the two
    // colliders' counts. Default: the project's (0).
    std::optional<float> rollingFriction;  // >= 0

    virtual Shape shape() const = 0;
    // The nearest Rigidbody on this object or an ancestor, or nullptr.
    Rigidbody* attachedRigidbody() const;

    void Awake() override;

protected:
    Collider() = default;

private:
    friend struct PhysicsWorld::Impl;
    int slot_ = -1;  // record in the world, -1 when not registered
};

class BoxCollider : public Collider {
public:
    static constexpr const char* kRefTypeName = "BoxCollider";
    Vec3 size{1, 1, 1};  // full extents, local units
    Shape shape() const override { return Shape::Box; }
};

class SphereCollider : public Collider {
public:
    static constexpr const char* kRefTypeName = "SphereCollider";
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
    Shape shape() const override { return Shape::Sphere; }
};

class CapsuleCollider : public Collider {
public:
    static constexpr const char* kRefTypeName = "CapsuleCollider";
    float radius = 0.5f;
    float height = 2.f;  // end to end, caps included
    int direction = 1;   // axis of the height: 0 X, 1 Y, 2 Z
    Shape shape() const override { return Shape::Capsule; }
};

// A triangle mesh (a copy of `mesh` is taken; edit the mesh and bump its
// version to rebuild). Static or kinematic use keeps the triangles, and ray
// hits report the texture coordinate of the hit point. Under a Rigidbody it
// collides as the convex hull of its vertices (no texture coordinate then).
// Rays hit the front faces only (counter-clockwise seen from outside).
class MeshCollider : public Collider {
public:
    static constexpr const char* kRefTypeName = "MeshCollider";
    std::shared_ptr<Mesh> mesh;
    Shape shape() const override { return Shape::Mesh; }
};

struct ContactPoint {
    Vec3 point;          // world space
    Vec3 normal;         // unit, from the other collider towards this one
    float separation;    // negative when penetrating
};

// What OnCollisionEnter receives: the other side of a contact that began.
struct Collision {
    Ref<Collider> collider;        // the other collider
    Ref<GameObject> gameObject;    // the other collider's object
    Ref<Transform> transform;      // and its transform
    Ref<Rigidbody> rigidbody;      // the other body (absent for a static collider)
    Ref<Collider> thisCollider;    // our collider in the pair
    std::vector<ContactPoint> contacts;  // at most 4
    Vec3 impulse{0, 0, 0};         // total impulse of the step on our side, N*s
};

}  // namespace eng
