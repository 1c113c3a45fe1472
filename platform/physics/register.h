#pragma once
namespace eng {
class Registry;
// Rigidbody, the colliders and PhysicsEventLogger, with their data fields
// (see ARCHITECTURE.md "Physics and input").
void RegisterPhysicsComponents(Registry& r);
}  // namespace eng
