#pragma once
namespace eng {
class Registry;
// Camera, Light, MeshRenderer and their asset resolvers.
void RegisterRenderComponents(Registry& r);
}  // namespace eng
