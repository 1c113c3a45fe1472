/*
 * Two counters to unwanted motion from parenting: one rewrites a world pose after the parent has
 * moved, the other turns dynamic pieces kinematic.
 */
#include "minigames/pillbox/carrying.h"

#include "minigames/pillbox/counting.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"

void HeldInPlace::Start() {
    position_ = transform().position();
    rotation_ = transform().rotation();
}

void HeldInPlace::LateUpdate() {
    eng::Transform& t = transform();
    if (t.position() != position_ || t.rotation() != rotation_) t.SetPositionAndRotation(position_, rotation_);
}

int HoldPiecesIn(eng::GameObject& carrier) {
    int held = 0;
    for (eng::Rigidbody* body : carrier.GetComponentsInChildren<eng::Rigidbody>()) {
        // The carrier's own body is skipped, as are bodies already kinematic, so repeating the
        // call at once returns 0.
        if (&body->gameObject() == &carrier || !body->gameObject().CompareTag(kPieceTag) || body->isKinematic) continue;
        body->isKinematic = true;
        ++held;
    }
    return held;
}
