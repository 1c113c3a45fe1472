#pragma once

namespace eng {
class Registry;
}

// YPlayer, its fields as the level template names them and its scene
// operations (IncreaseI, CloseAndOpen, tutorialtext, Control). Call once after
// eng::RegisterPlatformComponents().
void RegisterCartridgeComponents(eng::Registry& r);
