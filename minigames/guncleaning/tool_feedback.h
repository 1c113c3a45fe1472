// Feedback while the player steers a tool: plays the tool's effect (foam on
// the sponge, mist on the spray) while this tool is the one being steered
// and the joystick moves it, and stops it otherwise. With a painter set, the
// particles take the average colour of what it paints (the spray's mist
// shows the skin), keeping the effect's own alpha.
#pragma once

#include "platform/anim/particle_effect.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/paint/sphere_painter.h"

class GunCleanController;

class ToolFeedback : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "ToolFeedback";

    eng::Ref<eng::ParticleEffect> effect;
    // The steering component; found in the scene when not set.
    eng::Ref<GunCleanController> controller;
    eng::Ref<eng::SpherePainter> painter;  // optional

    void LateUpdate() override;
    void OnDisable() override;

private:
    void Tint(eng::ParticleEffect& fx) const;
};
