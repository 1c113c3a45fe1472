// A rigid body: makes its object (with the colliders on it and its
// descendants) move under forces, gravity and contacts.
//
// Dynamic bodies are simulated and write their world pose to the transform
// after each step; writing the transform yourself teleports the body and keeps
// its velocity. Kinematic bodies follow their transform (moves and tweens
// push dynamic bodies: the velocity is derived from the move over the step).
// A body without colliders still falls; it touches nothing.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace eng {

// Freezes, in world axes. Combine with |.
namespace RigidbodyConstraints {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t FreezePositionX = 1u << 1;
inline constexpr uint32_t FreezePositionY = 1u << 2;
inline constexpr uint32_t FreezePositionZ = 1u << 3;
inline constexpr uint32_t FreezeRotationX = 1u << 4;
inline constexpr uint32_t FreezeRotationY = 1u << 5;
inline constexpr uint32_t FreezeRotationZ = 1u << 6;
inline constexpr uint32_t FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr uint32_t FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr uint32_t FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

enum class ForceMode {
    Force,           // N, applied over the next step
    Acceleration,    // units/s^2 over the next step, whatever the mass
    Impulse,         // N*s, at once
    VelocityChange,  // units/s, at once, whatever the mass
};

class Rigidbody : public Component {
public:
    static constexpr const char* kRefTypeName = "Rigidbody";
    Rigidbody() = default;
    ~Rigidbody() override;

    // Plain settings: changes are picked up at the next step.
    float mass = 1.f;          // kg, > 0
    float drag = 0.f;          // linear damping, 1/s: v *= 1 / (1 + drag * dt) per step
    float angularDrag = 0.05f; // the same for the angular velocity
    bool useGravity = true;
    // Switchable both ways at run time. A velocity set while kinematic is
    // kept when the body turns dynamic; turning kinematic zeroes it.
    bool isKinematic = false;
    uint32_t constraints = RigidbodyConstraints::None;

    // units/s, world space. Setting it wakes the body. A kinematic body reads
    // the velocity of its move over the last step (until one is set).
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    // radians/s, world space.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);

    // Force through the centre of mass and torque; Force/Acceleration add up
    // until the next step, are applied over it, then cleared. Ignored while kinematic.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    // A body at rest for a while sleeps (it costs nothing and keeps its
    // contacts and trigger overlaps). Forces, velocities and teleports wake it.
    bool IsSleeping() const;
    void WakeUp();

    void Awake() override;

private:
    friend struct PhysicsWorld::Impl;
    struct Pending {
        Vec3 force{0}, accel{0}, impulse{0}, deltaV{0};
        Vec3 torque{0}, torqueAccel{0}, torqueImpulse{0}, angularDeltaV{0};
        bool any = false;
    };
    Pending pending_;
    Vec3 velocity_{0};          // kept while there is no simulated dynamic body
    Vec3 angular_velocity_{0};
    bool velocity_set_ = false; // set since the last sync
    bool angular_set_ = false;
    bool wake_ = false;
    int slot_ = -1;             // record in the world, -1 when not registered
};

}  // namespace eng
