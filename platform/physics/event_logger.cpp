/*
 * Turns physics callbacks into counters and log lines giving the time, this object's label or
 * name, the event and the other object's name. The counters go up whether or not a line is
 * written.
 */
#include "platform/physics/event_logger.h"

#include <cstdio>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"

namespace eng {

void PhysicsEventLogger::Write(const char* what, const Component& other) const {
    char t[32];
    std::snprintf(t, sizeof t, "%.2f", Time::time());
    const std::string& me = label.empty() ? gameObject().name() : label;
    log::Info(std::string("physics t=") + t + " '" + me + "' " + what + " '" + other.gameObject().name() + "'");
}

void PhysicsEventLogger::OnTriggerEnter(Collider& other) {
    ++triggerEnters;
    Write("OnTriggerEnter", other);
}

void PhysicsEventLogger::OnTriggerStay(Collider& other) {
    // Counted before the test, so the number is right with logging off.
    ++triggerStays;
    if (logStay) Write("OnTriggerStay", other);
}

void PhysicsEventLogger::OnTriggerExit(Collider& other) {
    ++triggerExits;
    Write("OnTriggerExit", other);
}

void PhysicsEventLogger::OnCollisionEnter(const Collision& c) {
    ++collisionEnters;
    // The other collider may already be gone; the event is then counted without a line.
    if (Collider* other = c.collider.get()) Write("OnCollisionEnter", *other);
}

}  // namespace eng
