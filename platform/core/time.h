// The frame clock as components read it.
//
// `time` is seconds since start, monotonic across scene reloads (kept in
// double, handed out as float). Inside FixedUpdate, deltaTime() is the fixed
// step. The runtime owns the clock; components only read it.
#pragma once

namespace eng {

namespace Time {
float time();            // seconds since start
double timeAsDouble();
float deltaTime();       // this frame's time (the fixed step inside FixedUpdate)
float fixedDeltaTime();  // physics step, 0.02 s by default
float maxDeltaTime();    // cap on one frame's time, 1/3 s by default
int frameCount();        // frames run so far
int targetFrameRate();   // 60 once the frame sets it; -1 = unset
void SetTargetFrameRate(int fps);
}  // namespace Time

// Writable side of the clock, for the runtime and tests.
struct Clock {
    double time = 0;
    float deltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maxDeltaTime = 1.f / 3.f;
    // The most simulated time one frame's physics steps may cover; time
    // beyond it is dropped, so a slow frame never runs an unbounded number
    // of steps ("maximumAllowedTimestep" in project.json).
    float maxFixedTimePerFrame = 1.f / 3.f;
    int frameCount = 0;
    int targetFrameRate = -1;
    bool inFixedStep = false;
    double fixedAccumulator = 0;

    // Starts a frame of `dt` seconds (capped at maxDeltaTime).
    void BeginFrame(double dt);
    static Clock& Get();
    // Back to a fresh start (tests).
    static void Reset();
};

}  // namespace eng
