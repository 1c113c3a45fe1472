// Bobs its object about where it rests, from its first frame (UtilityHover).
// For screen widgets the units are canvas units (e.g. distance 14, speed 60);
// for scene objects world units.
#pragma once

#include "platform/core/component.h"

class Bobbing : public eng::Component {
  public:
    float distance = 0.05f;
    float speed = 0.2f;
    float slowMultiplierInTime = 0;  // keep distance x this below 1

    void Start() override;
};
