/*
 * Runs tweens from a pool of records that handles address by slot and generation. Create fills a
 * slot and appends it to the update order; Update steps the records in that order, each going
 * through its delay, Begin, the start callback and its loops until Finish. Killing only marks a
 * record and raises its generation, which cuts off old handles at once. Compact later frees the
 * slot, and it holds off during an update or a callback, so code further up the stack can go on
 * using its record.
 */
#include "platform/tween/tween.h"

#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/tween/tween_action.h"

namespace eng {

using detail::TweenRecord;
using detail::TweenState;

namespace {

// Complete counts as live: a finished tween with auto-kill off can still be found, restarted or
// killed through its handle.
bool Live(TweenState s) { return s == TweenState::Waiting || s == TweenState::Playing || s == TweenState::Complete; }

// Callbacks run here: a throwing callback is logged and the engine goes on.
// Calls a copy, so a callback may replace or kill its own tween safely.
int g_callback_depth = 0;
void RunCallback(const std::function<void()>& fn, const char* which) {
    if (!fn) return;
    std::function<void()> call = fn;
    // A counter, not a flag, since callbacks can nest. While it is above zero Compact does
    // nothing, so a record killed by its own callback stays in place until the callback has
    // returned.
    ++g_callback_depth;
    try {
        call();
    } catch (const std::exception& e) {
        log::Error(std::string("tween ") + which + " callback failed: " + e.what());
    } catch (...) {
        log::Error(std::string("tween ") + which + " callback failed: unknown error");
    }
    --g_callback_depth;
}

}  // namespace

// --- TweenHandle ---------------------------------------------------------

TweenRecord* TweenHandle::record() const { return TweenEngine::Get().Find(slot_, generation_); }

bool TweenHandle::IsActive() const { return record() != nullptr; }
bool TweenHandle::IsPlaying() const {
    TweenRecord* r = record();
    // Also true while the delay is still running.
    return r && !r->paused && r->state != TweenState::Complete;
}
bool TweenHandle::IsComplete() const {
    TweenRecord* r = record();
    return r && r->state == TweenState::Complete;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    // NaN, infinite and negative delays become 0.
    if (TweenRecord* r = record()) r->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0.f;
    return *this;
}
TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (TweenRecord* r = record()) r->ease = ease;
    return *this;
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (TweenRecord* r = record()) {
        // Any negative count means endless and is stored as -1; 0 becomes one loop.
        r->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        r->loop_type = type;
    }
    return *this;
}
TweenHandle& TweenHandle::SetRelative(bool relative) {
    // Read only by Begin, which runs once per tween, so a change after that has no effect, not
    // even after Restart.
    if (TweenRecord* r = record()) r->relative = relative;
    return *this;
}
TweenHandle& TweenHandle::SetAutoKill(bool auto_kill) {
    if (TweenRecord* r = record()) r->auto_kill = auto_kill;
    return *this;
}
TweenHandle& TweenHandle::OnStart(std::function<void()> fn) {
    if (TweenRecord* r = record()) r->on_start = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (TweenRecord* r = record()) r->on_complete = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::Pause() {
    if (TweenRecord* r = record()) r->paused = true;
    return *this;
}
TweenHandle& TweenHandle::Play() {
    // Only lifts the pause; a completed tween needs Restart to run again.
    if (TweenRecord* r = record()) r->paused = false;
    return *this;
}

// Starts over, delay included. A tween that has begun first puts its target back to progress 0.
// The began and start_called flags stay set, so the captured start is kept and the start callback
// does not run twice.
TweenHandle& TweenHandle::Restart() {
    TweenEngine& e = TweenEngine::Get();
    TweenRecord* r = record();
    if (!r) return *this;
    if (!e.TargetAlive(*r)) {
        e.KillRecord(*r);
        return *this;
    }
    if (r->began) r->action->Apply(r->target.get(), 0.f, 0, true);
    r->time = 0;
    r->delay_elapsed = 0;
    r->completed_loops = 0;
    r->paused = false;
    r->state = TweenState::Waiting;
    // A completed tween may have been compacted out of the order and must go back in. One
    // restarted from its own completion callback is still there, and a second entry would step it
    // twice per update.
    if (!r->in_order) {
        r->in_order = true;
        e.order_.push_back(slot_);
    }
    return *this;
}

TweenHandle& TweenHandle::Rewind() {
    Restart();
    // Looked up again because Restart kills the tween when its target is gone.
    if (TweenRecord* r = record()) r->paused = true;
    return *this;
}

void TweenHandle::Kill() {
    if (TweenRecord* r = record()) TweenEngine::Get().KillRecord(*r);
}

// Jumps to the end state and skips what is left of the delay. A tween that never started still
// gets Begin and its start callback first.
void TweenHandle::Complete() {
    TweenEngine& e = TweenEngine::Get();
    TweenRecord* r = record();
    if (!r || r->state == TweenState::Complete) return;
    if (!e.TargetAlive(*r)) {
        e.KillRecord(*r);
        return;
    }
    if (!r->began) {
        if (!r->action->Begin(r->target.get(), r->relative)) {
            e.KillRecord(*r);
            return;
        }
        r->began = true;
    }
    r->state = TweenState::Playing;
    if (!r->start_called) {
        r->start_called = true;
        RunCallback(r->on_start, "start");
        // The callback may have killed, restarted or completed this tween, so the old pointer is
        // not enough to go on with.
        r = record();
        if (!r || r->state != TweenState::Playing) return;
        if (!e.TargetAlive(*r)) {
            e.KillRecord(*r);
            return;
        }
    }
    // An endless tween ends with the loop it is in, a finite one with its last. Yoyo with 2 loops
    // has last = 1, an odd loop that runs backwards, so the target ends at its start value; with 3
    // loops it ends at the far end.
    int last = r->loops < 0 ? r->completed_loops : r->loops - 1;
    bool forward = r->loop_type != LoopType::Yoyo || last % 2 == 0;
    int inc = r->loop_type == LoopType::Incremental && r->action->SupportsIncremental() ? last : 0;
    r->action->Apply(r->target.get(), forward ? 1.f : 0.f, inc, true);
    r->completed_loops = last + 1;
    e.Finish(*r, true);
}

float TweenHandle::duration() const {
    TweenRecord* r = record();
    return r ? r->duration : 0.f;
}
float TweenHandle::delay() const {
    TweenRecord* r = record();
    return r ? r->delay : 0.f;
}
int TweenHandle::loops() const {
    TweenRecord* r = record();
    return r ? r->loops : 0;
}
int TweenHandle::completedLoops() const {
    TweenRecord* r = record();
    return r ? r->completed_loops : 0;
}

// --- TweenEngine ---------------------------------------------------------

TweenEngine& TweenEngine::Get() {
    static TweenEngine e;
    return e;
}

// Slot 0 stays null and is never handed out, so Find rejects it and the loops over slots start at
// 1.
TweenEngine::TweenEngine() { slots_.push_back(nullptr); }
TweenEngine::~TweenEngine() = default;

TweenRecord* TweenEngine::Find(uint32_t slot, uint32_t generation) const {
    if (slot == 0 || slot >= slots_.size()) return nullptr;
    TweenRecord* r = slots_[slot].get();
    // A handle for slot 3, generation 0 stops matching once the kill raises the generation to 1,
    // even when another tween takes over the slot.
    if (r->generation != generation || !Live(r->state)) return nullptr;
    return r;
}

TweenHandle TweenEngine::Create(GameObject* target, Component* component, std::unique_ptr<detail::TweenAction> action,
                                float duration) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<TweenRecord>());
    }
    TweenRecord& r = *slots_[slot];
    // The generation must survive the reset; starting again from 0 would let old handles match the
    // new tween.
    uint32_t gen = r.generation;
    r = TweenRecord{};
    r.generation = gen;
    r.slot = slot;
    r.state = TweenState::Waiting;
    r.target = Ref<GameObject>(target);
    // Tells a tween made without a target from one whose target has since gone; both have a null
    // reference.
    r.has_target = target != nullptr;
    r.component = component ? component->id() : ObjectId{};
    r.action = std::move(action);
    r.duration = std::isfinite(duration) && duration > 0 ? duration : 0.f;
    r.in_order = true;
    order_.push_back(slot);
    ++live_;
    return TweenHandle(slot, gen);
}

// Fails when the object or component is gone or being destroyed. A tween made with neither passes.
bool TweenEngine::TargetAlive(const TweenRecord& r, GameObject** target) const {
    GameObject* go = nullptr;
    if (r.has_target) {
        go = r.target.get();
        if (!go || go->destroying()) return false;
    }
    if (r.component.index != 0) {
        Object* c = detail::Resolve(r.component);
        if (!c || c->destroying()) return false;
    }
    if (target) *target = go;
    return true;
}

void TweenEngine::KillRecord(TweenRecord& r) {
    // A second kill is ignored, so live_ drops and the generation rises just once per tween.
    if (!Live(r.state)) return;
    r.state = TweenState::Dead;
    ++r.generation;
    --live_;
    compact_ = true;
    // Kept tweens that completed are outside the update order: free them at
    // the next compaction (never while one of their callbacks runs).
    if (!r.in_order) pending_free_.push_back(r.slot);
}

void TweenEngine::Finish(TweenRecord& r, bool run_callbacks) {
    r.state = TweenState::Complete;
    compact_ = true;
    uint32_t gen = r.generation;
    if (run_callbacks) RunCallback(r.on_complete, "completion");
    // The callback may have restarted or killed it.
    if (r.generation == gen && r.state == TweenState::Complete && r.auto_kill) KillRecord(r);
}

void TweenEngine::ApplyAt(TweenRecord& r, GameObject* target, float t, int loop) {
    // Odd yoyo loops mirror the time before easing, so the curve is retraced: t = 0.25 with InQuad
    // is evaluated at 0.75 and gives 0.5625.
    bool forward = r.loop_type != LoopType::Yoyo || loop % 2 == 0;
    float k = ease::Evaluate(r.ease, forward ? t : 1.f - t);
    int inc = r.loop_type == LoopType::Incremental && r.action->SupportsIncremental() ? loop : 0;
    r.action->Apply(target, k, inc, false);
}

void TweenEngine::Step(TweenRecord& r, float dt) {
    // The target, looked up once per step (and again after the start
    // callback, which may have destroyed it).
    GameObject* target = nullptr;
    if (!TargetAlive(r, &target)) {
        KillRecord(r);
        return;
    }
    // Tested after the target, so a paused tween is still killed when its target goes away.
    if (r.paused) return;
    double step = dt;
    if (r.state == TweenState::Waiting) {
        if (r.delay_elapsed < r.delay) {
            r.delay_elapsed += step;
            if (r.delay_elapsed < r.delay) return;
            // Time beyond the delay counts towards the first loop: with a delay of 0.5, 0.375
            // elapsed and a step of 0.25, the tween starts 0.125 in.
            step = r.delay_elapsed - r.delay;
        }
        if (!r.began) {
            if (!r.action->Begin(target, r.relative)) {
                KillRecord(r);
                return;
            }
            r.began = true;
        }
        r.state = TweenState::Playing;
        r.time = 0;
        if (!r.start_called) {
            r.start_called = true;
            uint32_t gen = r.generation;
            RunCallback(r.on_start, "start");
            // Goes on only if the callback left the tween playing; after a restart the rest of
            // this step would skip the new delay.
            if (r.generation != gen || r.state != TweenState::Playing) return;
            if (!TargetAlive(r, &target)) {
                KillRecord(r);
                return;
            }
        }
    }
    if (r.state != TweenState::Playing) return;

    const double d = r.duration;
    r.time += step;
    if (d <= 0) {
        if (r.loops < 0) {
            // An endless tween of no length sits at the end of one loop per update.
            bool forward = r.loop_type != LoopType::Yoyo || r.completed_loops % 2 == 0;
            int inc = r.loop_type == LoopType::Incremental && r.action->SupportsIncremental() ? r.completed_loops : 0;
            r.action->Apply(target, forward ? 1.f : 0.f, inc, true);
            if (r.completed_loops < (1 << 30)) ++r.completed_loops;
            r.time = 0;
            return;
        }
        // A finite tween of no length goes straight to the end of its last loop.
        r.completed_loops = r.loops - 1;
        r.time = 0;
    } else if (r.time < d) {
        ApplyAt(r, target, static_cast<float>(r.time / d), r.completed_loops);
        return;
    } else {
        // One long step can cross several loops. With duration 1 and 3 loops, a time of 2.5 passes
        // 2 and lands halfway through the third; 3.25 passes 3 and ends the tween.
        double passed = std::floor(r.time / d);
        if (r.loops < 0 || r.completed_loops + passed < r.loops) {
            if (passed > 1e6) passed = 1e6;
            r.completed_loops += static_cast<int>(passed);
            if (r.completed_loops > (1 << 30)) r.completed_loops %= 2;  // keeps yoyo direction, endless only
            r.time -= passed * d;
            // Rounding in the subtraction can leave a tiny negative time.
            if (r.time < 0) r.time = 0;
            ApplyAt(r, target, static_cast<float>(r.time / d), r.completed_loops);
            return;
        }
        r.completed_loops = r.loops - 1;
    }
    // The last loop ends here: write its end value exactly, then complete.
    int last = r.completed_loops;
    bool forward = r.loop_type != LoopType::Yoyo || last % 2 == 0;
    int inc = r.loop_type == LoopType::Incremental && r.action->SupportsIncremental() ? last : 0;
    // Applies 1 or 0 directly instead of going through the curve, so rounding in the easing cannot
    // shift the final value.
    r.action->Apply(target, forward ? 1.f : 0.f, inc, true);
    r.completed_loops = r.loops;
    r.time = d;
    Finish(r, true);
}

void TweenEngine::Update(float dt) {
    if (updating_) return;  // called from inside a callback: ignored
    // A bad time step counts as 0, yet tweens are still stepped, so lost targets are noticed and
    // tweens without delay begin.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    updating_ = true;
    // Tweens created during this pass wait for the next update.
    const size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        // Callbacks may create tweens and grow both vectors. The order is read by index for that
        // reason, and the record reference holds because each record has its own allocation.
        TweenRecord& r = *slots_[order_[i]];
        if (r.state == TweenState::Waiting || r.state == TweenState::Playing) Step(r, dt);
    }
    updating_ = false;
    // Must follow the reset of updating_, or Compact would return at once.
    Compact();
}

void TweenEngine::FreeSlot(uint32_t slot) {
    TweenRecord& r = *slots_[slot];
    // Dropping the action and callbacks releases what they captured now, not when the slot is
    // reused.
    r.action.reset();
    r.on_start = nullptr;
    r.on_complete = nullptr;
    r.target.reset();
    r.state = TweenState::Free;
    r.in_order = false;
    free_.push_back(slot);
}

void TweenEngine::Compact() {
    if (updating_ || g_callback_depth > 0) return;
    // Only a kill or a completion takes a tween out of the order.
    if (!compact_ && pending_free_.empty()) return;
    compact_ = false;
    // Packs the survivors in place, keeping their order: 4, 7, 9 with 7 dead becomes 4, 9.
    size_t w = 0;
    for (uint32_t slot : order_) {
        TweenRecord& r = *slots_[slot];
        if (r.state == TweenState::Dead) {
            r.in_order = false;
            FreeSlot(slot);
        } else if (r.state == TweenState::Complete) {
            r.in_order = false;  // kept: waits outside the order until restarted or killed
        } else {
            order_[w++] = slot;
        }
    }
    order_.resize(w);
    for (uint32_t slot : pending_free_) {
        TweenRecord& r = *slots_[slot];
        // The check keeps a slot from entering the free list twice.
        if (r.state == TweenState::Dead && !r.in_order) FreeSlot(slot);
    }
    pending_free_.clear();
}

// Runs no completion callbacks. Called from a callback or during an update, it only marks the
// records, and a later Compact frees them.
void TweenEngine::KillAll() {
    for (uint32_t i = 1; i < slots_.size(); ++i) {
        TweenRecord& r = *slots_[i];
        if (Live(r.state)) {
            r.state = TweenState::Dead;
            ++r.generation;
            compact_ = true;
            if (!r.in_order) pending_free_.push_back(i);
        }
    }
    live_ = 0;
    Compact();
}

int TweenEngine::KillTweensOf(const GameObject& target, bool complete) {
    int n = 0;
    for (uint32_t i = 1; i < slots_.size(); ++i) {
        TweenRecord& r = *slots_[i];
        if (!Live(r.state) || r.target.get() != &target) continue;
        ++n;
        if (complete && r.state != TweenState::Complete) {
            TweenHandle(i, r.generation).Complete();
            // Auto-kill has usually ended the tween by now. This catches one with auto-kill off
            // and one restarted by its own callback.
            if (TweenRecord* again = Find(i, r.generation)) KillRecord(*again);
        } else {
            KillRecord(r);
        }
    }
    return n;
}

// Includes waiting, paused and kept completed tweens.
int TweenEngine::activeCount() const { return live_; }

}  // namespace eng
