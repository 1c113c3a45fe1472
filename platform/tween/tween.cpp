#include "platform/tween/tween.h"

namespace eng {
TweenEngine& TweenEngine::Get() {
    static TweenEngine e;
    return e;
}
void TweenEngine::Update(float) {}
void TweenEngine::KillAll() {}
}  // namespace eng
