// Keeps objects shown exactly while another one is (e.g. a 3D showcase that
// belongs to a screen panel). Put it on an object that stays active.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class FollowActive : public eng::Component {
  public:
    eng::Ref<eng::GameObject> source;
    std::vector<eng::Ref<eng::GameObject>> targets;

    void Start() override { Follow(); }
    void LateUpdate() override { Follow(); }

  private:
    void Follow();
};
