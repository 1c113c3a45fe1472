// A bar of how much of the current phase is done: the share of the weapon's
// cells cleared so far (1 - colliderCount / cells). It fills during the
// sponge phase, starts again at 0 when the spray takes over, and stays full
// once the level is won. The bar's object is shown once play has begun.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

class SkinMakingGameController;

class CleaningProgress : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "CleaningProgress";

    eng::Ref<SkinMakingGameController> controller;  // found in the scene when not set
    eng::Ref<eng::Image> fill;                      // a filled Image (fillAmount 0..1)
    eng::Ref<eng::GameObject> bar;                  // shown once the first tool is in place; optional

    // The share shown, 0..1.
    float share() const { return share_; }

    void Start() override;
    void LateUpdate() override;

private:
    float share_ = 0;
};
