#pragma once
namespace eng {
class Registry;
// TweenAnimation and the names of Ease, LoopType and TweenKind in data.
void RegisterTweenComponents(Registry& r);
}  // namespace eng
