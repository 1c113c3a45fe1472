// Holograms that flicker: every 0.1 s a roll (a float in 0..1) against
// `glitchChance` may start a glitch, which sets "_GlitchIntensity" to
// 0.07..0.1 and dims "_GlowIntensity" to 0.14..0.44 of what it was when the
// glitch began, for 0.05..0.1 s, then puts both back (the glow to the value
// read when the glitch began, whatever changed it meanwhile). Random values
// are drawn in that order: roll, intensity, glow factor, duration.
//
// The material is the renderer's own instance, taken when the component is
// created and kept: after the renderer is given another material (a fitted
// slot) the glitches go on in the kept one, which is no longer drawn. The
// loop starts at the first frame and ends with the object's activation; it
// is not started again when the object is re-activated.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/render/material.h"

class GlitchControl : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "GlitchControl";

    float glitchChance = 0.1f;

    void Awake() override;
    void Start() override;

    const std::shared_ptr<eng::Material>& material() const { return hologramMaterial; }
    int glitches() const { return glitches_; }

private:
    eng::Routine GlitchLoop();

    std::shared_ptr<eng::Material> hologramMaterial;
    const eng::WaitForSeconds glitchLoopWait{0.1f};  // made once, reused at every roll
    int glitches_ = 0;
};
