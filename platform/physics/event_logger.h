// Writes a log line for every physics callback its object receives (traces,
// samples and tests). Counts them too.
#pragma once

#include <string>

#include "platform/core/component.h"

namespace eng {

class PhysicsEventLogger : public Component {
public:
    static constexpr const char* kRefTypeName = "PhysicsEventLogger";

    bool logStay = false;  // stays come every step: off unless asked for
    std::string label;     // shown instead of the object's name when set

    int triggerEnters = 0, triggerStays = 0, triggerExits = 0, collisionEnters = 0;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(const Collision& c) override;

private:
    void Write(const char* what, const Component& other) const;
};

}  // namespace eng
