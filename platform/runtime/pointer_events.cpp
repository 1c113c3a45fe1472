#include "platform/runtime/pointer_events.h"

namespace eng {
void DispatchPointerEvents(Scene&) {}
void ResetPointerEvents() {}
}  // namespace eng
