// Frame step 4: pointer presses over colliders.
#pragma once

namespace eng {
class Scene;
// A press casts a ray from the main camera through the pointer (triggers
// included, "Ignore Raycast" excluded) and calls OnMouseDown on the first hit
// collider's object; each later held frame calls OnMouseDrag on it; the
// release calls OnMouseUp.
void DispatchPointerEvents(Scene& scene);
// Forgets the pressed object (scene reload).
void ResetPointerEvents();
}  // namespace eng
