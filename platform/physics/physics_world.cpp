#include "platform/physics/physics_world.h"

namespace eng {
PhysicsWorld& PhysicsWorld::Get() {
    static PhysicsWorld w;
    return w;
}
void PhysicsWorld::Step(float) {}
void PhysicsWorld::Clear() {}
}  // namespace eng
