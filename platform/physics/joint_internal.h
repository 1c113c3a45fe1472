// Inside of the physics module: the world's table of joints and their Bullet
// constraints. Included by physics_world.cpp and joint.cpp only.
#pragma once

#include <memory>
#include <vector>

#include "platform/physics/joint.h"
#include "platform/physics/world_internal.h"

namespace eng::phys {

class JointSet {
public:
    explicit JointSet(PhysicsWorld::Impl& world) : w_(world) {}
    ~JointSet();

    void Register(Joint& j);
    void Unregister(Joint& j);
    // After the bodies are synced, before the simulation: builds, keeps or
    // takes out each joint's constraint.
    void Sync();
    // A body is about to be destroyed: its constraints leave the world first.
    void BodyGone(const btRigidBody* body);
    // Every constraint leaves the world (scene clear); joints rebuild later.
    void RemoveAll();
    bool Active(const Joint& j) const;

private:
    struct Rec {
        Ref<Joint> ref;
        std::unique_ptr<btTypedConstraint> constraint;
        btRigidBody* own = nullptr;
        btRigidBody* connected = nullptr;  // nullptr: the world
        Vec3 comOwn{0}, comConnected{0};
        bool hadConnected = false;          // connectedBody was set when first seen
    };
    void Remove(Rec& r);
    void Build(Rec& r, Joint& j, Rigidbody& own, Rigidbody* connected, btRigidBody* bo, btRigidBody* bc);

    PhysicsWorld::Impl& w_;
    std::vector<std::unique_ptr<Rec>> recs_;
    std::vector<int> free_;
};

}  // namespace eng::phys
