/*
 * Holds the single process-wide clock, advanced by BeginFrame and read through the Time functions.
 */
#include "platform/core/time.h"

#include <algorithm>

namespace eng {

Clock& Clock::Get() {
    static Clock clock;
    return clock;
}

// Settings such as the frame rate and caps return to their defaults too.
void Clock::Reset() { Get() = Clock{}; }

void Clock::BeginFrame(double dt) {
    if (dt < 0) dt = 0;
    // A cap of zero or less means no cap. With the default, a 1 s frame counts as about 0.333 s,
    // and time advances by that much as well.
    if (maxDeltaTime > 0) dt = std::min(dt, static_cast<double>(maxDeltaTime));
    deltaTime = static_cast<float>(dt);
    time += dt;
    ++frameCount;
}

namespace Time {
float time() { return static_cast<float>(Clock::Get().time); }
double timeAsDouble() { return Clock::Get().time; }
float deltaTime() {
    const Clock& c = Clock::Get();
    return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}
float fixedDeltaTime() { return Clock::Get().fixedDeltaTime; }
float maxDeltaTime() { return Clock::Get().maxDeltaTime; }
int frameCount() { return Clock::Get().frameCount; }
int targetFrameRate() { return Clock::Get().targetFrameRate; }
void SetTargetFrameRate(int fps) { Clock::Get().targetFrameRate = fps; }
}  // namespace Time

}  // namespace eng
