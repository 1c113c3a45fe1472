#pragma once

namespace eng {
class Registry;
}

// GameManager, LevelManager, StageManager, UIManager, the GameState names and
// the resolver of level assets. Call once after eng::RegisterPlatformComponents().
void RegisterFrameComponents(eng::Registry& r);
