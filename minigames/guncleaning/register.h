#pragma once

namespace eng {
class Registry;
}

// SkinMakingGameController (and its State names), GunCleanController,
// WeaponDetail, WeaponPaint, ToolFeedback; also puts the weapon meshes and
// looks into the asset catalogue. Call once after eng::RegisterPlatformComponents().
void RegisterGunCleaningComponents(eng::Registry& r);
