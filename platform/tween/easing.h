// Easing curves: pure functions from normalised time t (0..1) to progress.
//
// Every curve gives exactly 0 at t = 0 and 1 at t = 1 (the tween engine
// still writes the exact end value on completion). OutBack overshoots past 1
// in between; InBack dips below 0. Inputs outside 0..1 are clamped.
// No state, no scheduling: this header is usable on its own.
#pragma once

#include <cmath>

namespace eng {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,  // the engine's default
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

namespace ease {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kBack = 1.70158f;  // overshoot of the back curves (about 10%)

inline float Linear(float t) { return t; }
inline float InQuad(float t) { return t * t; }
inline float OutQuad(float t) { return t * (2.f - t); }
inline float InOutQuad(float t) {
    if (t < 0.5f) return 2.f * t * t;
    float u = -2.f * t + 2.f;
    return 1.f - u * u * 0.5f;
}
inline float InCubic(float t) { return t * t * t; }
inline float OutCubic(float t) {
    float u = 1.f - t;
    return 1.f - u * u * u;
}
inline float InOutCubic(float t) {
    if (t < 0.5f) return 4.f * t * t * t;
    float u = -2.f * t + 2.f;
    return 1.f - u * u * u * 0.5f;
}
inline float InSine(float t) { return t >= 1.f ? 1.f : 1.f - std::cos(t * kPi * 0.5f); }
inline float OutSine(float t) { return t >= 1.f ? 1.f : std::sin(t * kPi * 0.5f); }
inline float InOutSine(float t) { return t >= 1.f ? 1.f : -(std::cos(kPi * t) - 1.f) * 0.5f; }
inline float InBack(float t) { return (kBack + 1.f) * t * t * t - kBack * t * t; }
inline float OutBack(float t) {
    float u = t - 1.f;
    return 1.f + (kBack + 1.f) * u * u * u + kBack * u * u;
}
inline float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t >= 1.f) return 1.f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
inline float InBounce(float t) { return 1.f - OutBounce(1.f - t); }
inline float InOutBounce(float t) {
    return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) * 0.5f : (1.f + OutBounce(2.f * t - 1.f)) * 0.5f;
}

// Progress of curve `e` at time t (clamped to 0..1).
inline float Evaluate(Ease e, float t) {
    t = t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
    switch (e) {
        case Ease::Linear: return Linear(t);
        case Ease::InQuad: return InQuad(t);
        case Ease::OutQuad: return OutQuad(t);
        case Ease::InOutQuad: return InOutQuad(t);
        case Ease::InCubic: return InCubic(t);
        case Ease::OutCubic: return OutCubic(t);
        case Ease::InOutCubic: return InOutCubic(t);
        case Ease::InSine: return InSine(t);
        case Ease::OutSine: return OutSine(t);
        case Ease::InOutSine: return InOutSine(t);
        case Ease::InBack: return InBack(t);
        case Ease::OutBack: return OutBack(t);
        case Ease::InBounce: return InBounce(t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return InOutBounce(t);
    }
    return t;
}

}  // namespace ease
}  // namespace eng
