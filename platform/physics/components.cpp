// Rigidbody and collider components: registration with the world and the
// parts of their API that read or write the simulated body.
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/world_internal.h"

namespace eng {

namespace {
PhysicsWorld::Impl& World() { return PhysicsWorld::Get().impl(); }
}  // namespace

// --- Collider ---

Collider::~Collider() { World().Unregister(*this); }

// Registration happens here and not in the constructor; the destructor takes the collider out
// again.
void Collider::Awake() { World().Register(*this); }

Rigidbody* Collider::attachedRigidbody() const {
    // The walk starts at the collider's own object, so a body there wins over one on an ancestor,
    // and a nearer ancestor over a farther one.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

// --- Rigidbody ---

Rigidbody::~Rigidbody() { World().Unregister(*this); }

void Rigidbody::Awake() { World().Register(*this); }

Vec3 Rigidbody::velocity() const {
    // A value still waiting to be applied is reported before the simulated one, so a caller reads
    // back what it has just set. Without a Bullet body the stored value is the answer.
    if (!velocity_set_)
        if (btRigidBody* b = World().BulletBody(*this))
            return phys::FromBt(b->getLinearVelocity());
    return velocity_;
}

// The value is stored in either case, but goes straight to Bullet only when both the Bullet body
// and the component's setting are non-kinematic. The two are tested separately because
// `isKinematic` can be changed before the Bullet body follows.
void Rigidbody::SetVelocity(const Vec3& v) {
    velocity_ = v;
    btRigidBody* b = World().BulletBody(*this);
    if (b && !b->isKinematicObject() && !isKinematic) {
        b->setLinearVelocity(phys::ToBt(v) * b->getLinearFactor());  // frozen axes stay still
        b->activate(true);
        // Nothing is waiting now, so velocity() goes back to reading the simulated body.
        velocity_set_ = false;
    } else {
        // Applied when the body is (re)built or turns dynamic.
        velocity_set_ = true;
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (!angular_set_)
        if (btRigidBody* b = World().BulletBody(*this))
            return phys::FromBt(b->getAngularVelocity());
    return angular_velocity_;
}

// Follows the same rule as SetVelocity, with its own flag, so a linear and an angular value can
// wait independently.
void Rigidbody::SetAngularVelocity(const Vec3& w) {
    angular_velocity_ = w;
    btRigidBody* b = World().BulletBody(*this);
    if (b && !b->isKinematicObject() && !isKinematic) {
        b->setAngularVelocity(phys::ToBt(w) * b->getAngularFactor());
        b->activate(true);
        angular_set_ = false;
    } else {
        angular_set_ = true;
    }
}

// Calls add up in one sum per mode and do not touch the Bullet body here. A call on a kinematic
// body is dropped, not kept for when it turns dynamic.
void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force: pending_.force += f; break;
        case ForceMode::Acceleration: pending_.accel += f; break;
        case ForceMode::Impulse: pending_.impulse += f; break;
        case ForceMode::VelocityChange: pending_.deltaV += f; break;
    }
    // Set even when the force is zero.
    pending_.any = true;
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force: pending_.torque += t; break;
        case ForceMode::Acceleration: pending_.torqueAccel += t; break;
        case ForceMode::Impulse: pending_.torqueImpulse += t; break;
        case ForceMode::VelocityChange: pending_.angularDeltaV += t; break;
    }
    pending_.any = true;
}

// A body that is missing or kinematic counts as awake.
bool Rigidbody::IsSleeping() const {
    btRigidBody* b = World().BulletBody(*this);
    return b && !b->isKinematicObject() && !b->isActive();
}

void Rigidbody::WakeUp() {
    // The flag is kept as well, so the request is recorded even when there is no Bullet body to
    // activate yet.
    wake_ = true;
    if (btRigidBody* b = World().BulletBody(*this)) b->activate(true);
}

// --- queries ---

GameObject* RaycastHit::gameObject() const {
    // The reference is resolved at the time of the call, so a hit kept after its object has gone
    // gives nullptr.
    Transform* t = transform.get();
    return t ? &t->gameObject() : nullptr;
}

namespace Physics {

bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask, QueryTriggers triggers,
             RaycastHit* hit) {
    return World().Raycast(origin, direction, maxDistance, layerMask, triggers, hit);
}

bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
             QueryTriggers triggers) {
    return World().Raycast(origin, direction, maxDistance, layerMask, triggers, &hit);
}

}  // namespace Physics
}  // namespace eng
