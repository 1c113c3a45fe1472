// How the pill-box level carries its loose pieces on moving parts.
//
// The physics moves a dynamic body along with a moving parent and also lets
// the parent's moving colliders push it, so a piece resting on a moving part
// it is parented to is moved twice and sinks through (or flies off) it. The
// level avoids that on both carriers:
// - the table's piece holder (child 0 of the table) keeps its world pose, so
//   the counted pieces ride in the compartments by contact alone;
// - for the closing show the pieces in a box are held still in it
//   (kinematic), so the box carries them exactly.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {
class GameObject;
}

// Keeps its object at the world pose it had on its first frame (after
// every frame's tweens), whatever its parent does.
class HeldInPlace : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "HeldInPlace";
    void Start() override;
    void LateUpdate() override;

private:
    eng::Vec3 position_{0, 0, 0};
    eng::Quat rotation_{1, 0, 0, 0};
};

// Makes every dynamic piece (tagged "bullets") under `carrier` kinematic, so
// the carrier's moves carry it exactly. Returns how many were held.
int HoldPiecesIn(eng::GameObject& carrier);
