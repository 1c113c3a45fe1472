// Presentation helpers of the pill-box level (no game rules here).
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

// Shows `target` only while the frame's start panel is hidden, so a sign
// riding with the camera does not sit under the start panel's title.
// Without a UIManager the target always shows.
class ShownInPlay : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "ShownInPlay";

    eng::Ref<eng::GameObject> target;  // set in the scene

    void Start() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    void Apply();
};
