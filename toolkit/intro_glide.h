// On the frame's camera: at the start of a level that plays through this
// camera, the view opens wide and glides into the play view along a gentle
// arc (CameraManager, about one second). A level that brings its own camera
// leaves this one alone.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

class IntroGlide : public eng::Component {
  public:
    eng::Vec3 wideOffset{0, 1.2f, -2.2f};  // world offset of the opening view from the play view
    eng::Vec3 wideTilt{8, 0, 0};           // extra Euler degrees of the opening view
    float arc = 0.6f;                      // how far the path bows upwards, world units

    void Start() override;
};
