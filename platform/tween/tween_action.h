// Inside the tween engine: what one tween kind does to its target, and the
// record the engine keeps per tween. Only the tween module includes this.
#pragma once

#include <functional>
#include <memory>

#include "platform/core/game_object.h"
#include "platform/tween/tween.h"

namespace eng::detail {

// One kind of tween. The engine calls Begin once, when the tween first starts
// playing (start values are captured there), then Apply with the eased
// progress k of the current loop (0 = start, 1 = end; may overshoot with
// back eases) and the loop index for incremental loops (0 otherwise).
// `at_end` marks the exact end of a loop: kinds write their end value
// exactly then.
class TweenAction {
public:
    virtual ~TweenAction() = default;
    // Returns false when the target can no longer be tweened (the tween dies).
    // `target` is null only for tweens made without one (a caller's material).
    virtual bool Begin(GameObject* target, bool relative) = 0;
    virtual void Apply(GameObject* target, float k, int loop, bool at_end) = 0;
    // Kinds whose loops cannot accumulate (shake, look-at) restart instead.
    virtual bool SupportsIncremental() const { return true; }
};

enum class TweenState : uint8_t { Free, Waiting, Playing, Complete, Dead };

struct TweenRecord {
    uint32_t generation = 1;
    uint32_t slot = 0;
    TweenState state = TweenState::Free;
    bool in_order = false;  // listed in the engine's update order
    bool paused = false;
    bool began = false;        // start values captured (kept across restarts)
    bool start_called = false;
    bool auto_kill = true;
    bool relative = false;
    Ref<GameObject> target;
    bool has_target = false;  // false: lives until it completes or is killed
    ObjectId component;  // optional second lifetime anchor (0 = none)
    std::unique_ptr<TweenAction> action;
    float duration = 0;
    float delay = 0;
    float delay_elapsed = 0;
    float time = 0;  // seconds into the current loop
    int loops = 1;   // -1 endless
    int completed_loops = 0;
    LoopType loop_type = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    std::function<void()> on_start;
    std::function<void()> on_complete;
};

// Blend that is exact at both ends: k = 0 gives a, k = 1 gives b.
inline float Mix(float a, float b, float k) { return a * (1.f - k) + b * k; }
inline Vec3 Mix(const Vec3& a, const Vec3& b, float k) { return a * (1.f - k) + b * k; }
inline Vec4 Mix(const Vec4& a, const Vec4& b, float k) { return a * (1.f - k) + b * k; }
inline Color Mix(const Color& a, const Color& b, float k) {
    return {Mix(a.r, b.r, k), Mix(a.g, b.g, k), Mix(a.b, b.b, k), Mix(a.a, b.a, k)};
}

}  // namespace eng::detail
