// The physics world of the running scene (Bullet behind it; no Bullet type here).
#pragma once

namespace eng {

class PhysicsWorld {
public:
    static PhysicsWorld& Get();
    // One fixed step: sync moved colliders and kinematic bodies in, simulate,
    // write dynamic poses back, then deliver trigger and collision callbacks.
    void Step(float dt);
    // Drops every body and pending event (scene reload).
    void Clear();
};

}  // namespace eng
