#pragma once

namespace eng {
class Registry;
}

// The pill-box level's components (BulletEvents, BulletsCounter,
// BulletOpenCheck, TrueBulletCounter, BulletScript, ScreenManager,
// CubukControlller, DrugBoxControler) with their fields and operations.
// Call once after eng::RegisterPlatformComponents().
void RegisterPillboxComponents(eng::Registry& r);
