#pragma once
namespace eng {
class Registry;
// Animator, ParticleEffect and the "animator" asset kind (assets/<id>.json).
void RegisterAnimComponents(Registry& r);
}  // namespace eng
