// The physics world of the running scene (Bullet behind it; no Bullet type here).
//
// Rigidbody and collider components register themselves when they wake and
// leave when they are destroyed; the world reads them at each step (and before
// each query), so game code only ever touches components and transforms.
//
// One fixed step (frame step 3, `Step`):
//   1. sync in: colliders that were enabled, disabled, deactivated, destroyed,
//      moved, reparented, resized or switched to/from trigger; bodies that were
//      teleported, moved (kinematic), switched kinematic/dynamic; forces,
//      torques and velocities set since the last step;
//   2. simulate `dt` seconds;
//   3. write back: every awake dynamic body sets its object's world pose;
//   4. callbacks, buffered during the step and delivered after it, in this
//      order: trigger exits, trigger enters, trigger stays, collision enters.
//      See ARCHITECTURE.md "Physics and input" for the pairing rules.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "platform/core/math.h"

namespace eng {

class PhysicsWorld {
public:
    static PhysicsWorld& Get();

    // One fixed step of `dt` seconds (usually Time::fixedDeltaTime(), 0.02).
    void Step(float dt);
    // Drops every body, overlap and pending event (scene reload). Components
    // that are still alive are picked up again at the next step.
    void Clear();

    // Reads "gravity" ([x, y, z]), "defaultMaterial" and "layerCollisions" (or "ignoreCollisions":
    // a list of layer pairs, by name or index, that do NOT collide) from
    // project data; the matrix starts from "everything collides".
    // Without a call, the world reads eng::data::Project() when first used.
    // Bad entries are logged and skipped.
    void Configure(const nlohmann::json& project);

    Vec3 gravity() const;
    void SetGravity(const Vec3& g);  // units/s^2, (0, -9.81, 0) by default

    // The surface material of colliders that set none (project.json
    // "defaultMaterial": {"friction": 0.6, "bounciness": 0, "rollingFriction": 0}).
    struct Material {
        float friction = 0.6f;    // >= 0
        float bounciness = 0.f;   // 0..1
        float rollingFriction = 0.f;  // >= 0, world units
    };
    Material defaultMaterial() const;
    void SetDefaultMaterial(const Material& m);  // out-of-range values are clamped

    // The layer collision matrix (symmetric; every pair collides by default).
    // It applies to contacts, triggers and the compound children of bodies.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;
    // Every pair collides again.
    void ResetLayerCollisions();

    // Counts for tests and the trace.
    struct Stats {
        int colliders = 0;      // registered collider components
        int bodies = 0;         // registered rigid bodies
        int simulated = 0;      // Bullet objects in the world
        int overlaps = 0;       // trigger overlaps after the last step
        int contacts = 0;       // touching solid pairs after the last step
    };
    Stats stats() const;

    struct Impl;  // internal (platform/physics/world_internal.h)
    Impl& impl() { return *impl_; }

private:
    PhysicsWorld();
    ~PhysicsWorld();
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
