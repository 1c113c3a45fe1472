// Holds only its instance; kept so scenes that place it load.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

class StageManager : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "StageManager";
    static eng::Ref<StageManager> Instance;
    void Awake() override;
};
