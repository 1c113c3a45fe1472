// Timed routines (C++20 coroutines) and delayed calls.
//
//   Routine Blink(Ref<GameObject> light) {
//       for (;;) { light->SetActive(!light->activeSelf()); co_await WaitForSeconds{0.5f}; }
//   }
//   RoutineHandle h = StartRoutine(Blink(lamp));   // inside a component
//
// Starting a routine runs it at once up to its first suspension. A routine
// belongs to the component that started it: it ends when that component is
// destroyed or its object is deactivated (disabling the component alone does
// not stop it). A scene reload ends them all. Nothing of a killed routine runs
// again, not even the rest of its body.
#pragma once

#include "platform/core/coroutine.h"
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace eng {

class Component;

// Suspends for `seconds` of frame time: resumes at step 6 of the first later
// frame at which time since the wait began reaches `seconds`.
struct WaitForSeconds {
    float seconds;
};
// Suspends until step 6 of the next frame.
struct WaitNextFrame {};
// Suspends until the end of the current frame (after rendering, step 11).
struct WaitEndOfFrame {};

namespace detail {
struct RoutineRecord;
enum class WaitKind { None, Seconds, NextFrame, EndOfFrame };
}  // namespace detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        detail::RoutineRecord* record = nullptr;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitNextFrame);
        std::suspend_always await_transform(WaitEndOfFrame);
        // Waits on a nested routine: it starts at once; this one goes on when it ends.
        std::suspend_always await_transform(Routine&& child);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// Names one started routine. Default-constructed: names nothing.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// Runs the routines and delayed calls of one scene. Owned by the scene.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineHandle Start(Component& owner, Routine routine);
    // Stops a running routine. A missing or finished one logs an error and returns false.
    bool Stop(RoutineHandle handle);
    void StopAll(const Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;

    // Calls `fn` after `delay` seconds unless `owner` is destroyed first.
    void CallLater(const Object& owner, float delay, std::function<void()> fn);
    size_t PendingCalls() const { return calls_.size(); }

    // Frame step 6: due delayed calls, then routines waiting for seconds or the next frame.
    void RunDue();
    // Frame step 11: routines waiting for the end of the frame.
    void RunEndOfFrame();
    // Ends everything without running any of it (scene reload).
    void Clear();

private:
    struct Call;
    void Drive(detail::RoutineRecord& r);
    bool OwnerGone(const detail::RoutineRecord& r) const;
    void Sweep();

    std::vector<std::unique_ptr<detail::RoutineRecord>> routines_;
    std::vector<std::unique_ptr<Call>> calls_;
    uint64_t next_id_ = 1;
    uint64_t call_seq_ = 0;
};

}  // namespace eng
