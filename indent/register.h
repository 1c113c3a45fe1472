#pragma once

namespace eng {
class Registry;
}

// IndentDraw and IndentActor. Call once after eng::RegisterPlatformComponents().
void RegisterIndentComponents(eng::Registry& r);
