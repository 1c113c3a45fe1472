#pragma once

namespace eng {
class Registry;
}

// CharacterControl, Fire, TargetControl, Enemy, RagdollControl, WeaponIK,
// GameCam, DebugDrawLine, DebugDrawSphere, and the level's own helpers
// (Projectile, UniformColors). Also puts the weapon meshes and looks into the
// asset catalogue. Call once after eng::RegisterPlatformComponents().
void RegisterShooterComponents(eng::Registry& r);
