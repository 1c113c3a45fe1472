/*
 * Runs coroutine routines and delayed callbacks on behalf of their owners. A routine runs at once
 * when started, up to its first wait; each co_await notes in the routine's record what it waits
 * for, and the per-frame passes resume it when that is met. RunDue handles delayed calls, then
 * next-frame and timed waits, while RunEndOfFrame handles end-of-frame waits. Stopping only marks
 * an entry done, and Sweep frees it after a pass, so a coroutine frame isn't destroyed while it is
 * executing.
 */
#include "platform/core/routine.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace eng {
namespace detail {

// Owns the coroutine frames of one routine and of the child routines it is awaiting. The frames
// must be suspended when the record is destroyed.
struct RoutineRecord {
    uint64_t id = 0;
    Ref<Component> owner;
    // The owner's activation epoch at start; a later mismatch ends the routine even if the owner
    // is active again.
    uint32_t epoch = 0;
    std::vector<Routine::Handle> stack;  // root first; the top is the one running
    Routine::Handle pending_child;
    WaitKind wait = WaitKind::None;
    double wake_time = 0;
    int wait_frame = 0;
    bool done = false;

    ~RoutineRecord() {
        // A child can still be here if the routine was stopped during the same resume in which it
        // awaited that child, as Drive then returns before pushing it.
        if (pending_child) pending_child.destroy();
        // Innermost first, because a child's locals may refer to data in its parent's frame.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) it->destroy();
    }
};

}  // namespace detail

using detail::RoutineRecord;
using detail::WaitKind;

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    record->wait = WaitKind::Seconds;
    record->wake_time = Time::timeAsDouble() + w.seconds;
    record->wait_frame = Time::frameCount();
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitNextFrame) {
    record->wait = WaitKind::NextFrame;
    record->wait_frame = Time::frameCount();
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitEndOfFrame) {
    record->wait = WaitKind::EndOfFrame;
    record->wait_frame = Time::frameCount();
    return {};
}
// Takes over the child's handle. The wait kind stays None, and Drive runs the child straight away.
std::suspend_always Routine::promise_type::await_transform(Routine&& child) {
    record->pending_child = child.release();
    return {};
}

struct Scheduler::Call {
    Ref<Object> owner;
    double due = 0;
    int frame = 0;
    uint64_t seq = 0;
    std::function<void()> fn;
    bool done = false;
};

// Defaulted here, where Call and RoutineRecord are complete types, as deleting them through
// unique_ptr requires.
Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

bool Scheduler::OwnerGone(const RoutineRecord& r) const {
    Component* c = r.owner.get();
    return !c || c->destroying() || c->activationEpoch() != r.epoch || !c->gameObject().activeInHierarchy();
}

RoutineHandle Scheduler::Start(Component& owner, Routine routine) {
    if (!routine.valid()) {
        log::Error("StartRoutine on " + owner.DebugName() + ": the routine is empty");
        return {};
    }
    if (owner.destroying() || !owner.gameObject().activeInHierarchy()) {
        log::Error("StartRoutine on " + owner.DebugName() + ": its object is inactive or being destroyed");
        return {};
    }
    auto rec = std::make_unique<RoutineRecord>();
    rec->id = next_id_++;
    rec->owner = Ref<Component>(owner);
    rec->epoch = owner.activationEpoch();
    rec->stack.push_back(routine.release());
    RoutineRecord& r = *rec;
    // Stored before it is driven, so the body can already be found by StopAll. The record is on
    // the heap, so r survives if the body starts more routines and the vector reallocates.
    routines_.push_back(std::move(rec));
    Drive(r);
    return RoutineHandle{r.id};
}

// Resumes the top of the stack until it waits, finishes or is stopped. If A awaits B, the stack
// goes from [A] to [A, B]; when B ends, A continues within the same call.
void Scheduler::Drive(RoutineRecord& r) {
    while (!r.stack.empty() && !r.done) {
        Routine::Handle h = r.stack.back();
        r.wait = WaitKind::None;
        h.promise().record = &r;
        h.resume();
        if (r.done) return;  // stopped from inside its own body
        if (h.done()) {
            // Copied out first, because destroying the frame destroys the promise that holds it.
            std::exception_ptr err = h.promise().error;
            h.destroy();
            r.stack.pop_back();
            if (err) {
                std::string who = r.owner ? r.owner->DebugName() : std::string("a destroyed component");
                try {
                    std::rethrow_exception(err);
                } catch (const std::exception& e) {
                    log::Error("routine of " + who + " failed: " + e.what());
                } catch (...) {
                    log::Error("routine of " + who + " failed");
                }
                // An exception in a child ends the whole routine; the parent isn't resumed and
                // can't catch it.
                r.done = true;
                return;
            }
            continue;  // the parent goes on at once
        }
        if (r.pending_child) {
            // The exchange empties pending_child, so the destructor won't destroy the same frame
            // twice.
            r.stack.push_back(std::exchange(r.pending_child, {}));
            continue;
        }
        return;  // suspended on a wait
    }
    r.done = true;
}

bool Scheduler::Stop(RoutineHandle handle) {
    for (auto& r : routines_) {
        if (r->id == handle.id && !r->done) {
            r->done = true;
            return true;
        }
    }
    log::Error("StopRoutine: no running routine with this handle (it was never started, has finished or was stopped)");
    return false;
}

void Scheduler::StopAll(const Component& owner) {
    for (auto& r : routines_)
        if (r->owner.get() == &owner) r->done = true;
}

// Also false once the owner is gone, even before a pass has marked the routine done.
bool Scheduler::IsRunning(RoutineHandle handle) const {
    for (auto& r : routines_)
        if (r->id == handle.id) return !r->done && !OwnerGone(*r);
    return false;
}

size_t Scheduler::RunningCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                             [this](auto& r) { return !r->done && !OwnerGone(*r); }));
}

void Scheduler::CallLater(const Object& owner, float delay, std::function<void()> fn) {
    auto c = std::make_unique<Call>();
    c->owner = Ref<Object>(const_cast<Object&>(owner));
    c->due = Time::timeAsDouble() + delay;
    c->frame = Time::frameCount();
    c->seq = call_seq_++;
    c->fn = std::move(fn);
    calls_.push_back(std::move(c));
}

void Scheduler::RunDue() {
    const double now = Time::timeAsDouble();
    const int frame = Time::frameCount();
    // Absorbs rounding in accumulated time, so a call due at 0.30000000000000004 still runs when
    // the clock reads 0.3.
    constexpr double kEps = 1e-9;

    // Delayed calls, earliest first. Calls made by these run on a later frame.
    std::vector<Call*> due;
    for (auto& c : calls_) {
        if (c->done) continue;
        Object* o = c->owner.get();
        // Unlike routines, delayed calls don't need an active owner; only its destruction cancels
        // them.
        if (!o || o->destroying()) {
            c->done = true;
            continue;
        }
        if (frame > c->frame && now + kEps >= c->due) due.push_back(c.get());
    }
    std::stable_sort(due.begin(), due.end(), [](Call* a, Call* b) { return a->due < b->due; });
    for (Call* c : due) {
        // Checked again because an earlier call in this batch may have destroyed the owner.
        Object* o = c->owner.get();
        if (c->done || !o || o->destroying()) {
            c->done = true;
            continue;
        }
        // Set before running, so a call that throws is not repeated next frame.
        c->done = true;
        try {
            c->fn();
        } catch (const std::exception& e) {
            log::Error("delayed call on " + o->DebugName() + " failed: " + e.what());
        }
    }

    // The count is fixed up front: routines started during this pass have already had their first
    // run in Start. Indexing is needed because such starts can reallocate the vector.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineRecord& r = *routines_[i];
        if (r.done) continue;
        if (OwnerGone(r)) {
            r.done = true;
            continue;
        }
        bool ready = false;
        if (r.wait == WaitKind::NextFrame) ready = frame > r.wait_frame;
        if (r.wait == WaitKind::Seconds) ready = frame > r.wait_frame && now + kEps >= r.wake_time;
        if (ready) Drive(r);
    }
    Sweep();
}

void Scheduler::RunEndOfFrame() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineRecord& r = *routines_[i];
        if (r.done) continue;
        if (OwnerGone(r)) {
            r.done = true;
            continue;
        }
        // No frame comparison here, so a wait begun earlier in this frame ends in this pass;
        // waiting again from here lasts until the next one.
        if (r.wait == WaitKind::EndOfFrame) Drive(r);
    }
    Sweep();
}

void Scheduler::Sweep() {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->done; }),
                    routines_.end());
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](auto& c) { return c->done; }), calls_.end());
}

// Drops pending calls without running them and destroys frames immediately, so it must not be
// called from inside a running routine.
void Scheduler::Clear() {
    routines_.clear();
    calls_.clear();
}

}  // namespace eng
