/*
 * Builds a tween from the component's fields and keeps a single handle to it. Playing or
 * restarting creates the tween when that handle is inactive and otherwise acts on the existing
 * one, so a changed end value or duration takes effect only when a new tween is created. The start
 * and completion callbacks look the component up again and then run its bound calls. The static
 * helpers apply the same operations to the animations on one object.
 */
#include "platform/tween/tween_animation.h"

#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace eng {

void TweenAnimation::Start() {
    if (autoPlay) Play();
}

// The tween may be attached to another object through `target`, in which case it would not die
// with this component by itself.
void TweenAnimation::OnDestroy() { handle_.Kill(); }

void TweenAnimation::RunEvents(const std::vector<BoundCall>& calls, const char* what) const {
    std::string source = "TweenAnimation";
    if (!id.empty()) source += " '" + id + "'";
    source += std::string(" ") + what + " on '" + gameObject().name() + "'";
    // Copy: a call may change this component's lists.
    std::vector<BoundCall> copy = calls;
    // The loop uses only locals, so a call may even destroy this component. A call that an earlier
    // one removed from the list still runs this time.
    for (const BoundCall& c : copy) c.Invoke(source);
}

void TweenAnimation::Create() {
    GameObject* go = &gameObject();
    // Index 0 means no target was set, and the component's own object is used. A target that was
    // set but is gone is an error, not a reason to fall back.
    if (target.id().index != 0) {
        go = target.get();
        if (!go || go->destroying()) {
            log::Error("TweenAnimation on '" + gameObject().name() + "': its target is missing or destroyed");
            return;
        }
    }
    Transform& t = go->transform();
    // One-axis kinds and fade read only `to.x`: with `to` starting with 2, MoveY ends at y = 2.
    // Color takes all four numbers.
    Vec3 v{to.x, to.y, to.z};
    TweenHandle h;
    switch (kind) {
        case TweenKind::Move: h = tween::MoveTo(t, v, duration); break;
        case TweenKind::LocalMove: h = tween::LocalMoveTo(t, v, duration); break;
        case TweenKind::MoveX: h = tween::MoveX(t, to.x, duration); break;
        case TweenKind::MoveY: h = tween::MoveY(t, to.x, duration); break;
        case TweenKind::MoveZ: h = tween::MoveZ(t, to.x, duration); break;
        case TweenKind::LocalMoveX: h = tween::LocalMoveX(t, to.x, duration); break;
        case TweenKind::LocalMoveY: h = tween::LocalMoveY(t, to.x, duration); break;
        case TweenKind::LocalMoveZ: h = tween::LocalMoveZ(t, to.x, duration); break;
        case TweenKind::Rotate: h = tween::RotateTo(t, v, duration); break;
        case TweenKind::LocalRotate: h = tween::LocalRotateTo(t, v, duration); break;
        case TweenKind::Scale: h = tween::ScaleTo(t, v, duration); break;
        case TweenKind::Fade: h = tween::FadeAlpha(*go, to.x, duration); break;
        case TweenKind::Color: h = tween::ColorTo(*go, Color(to.x, to.y, to.z, to.w), duration); break;
        case TweenKind::ShakeScale:
            h = tween::ShakeScale(t, duration, strength, vibrato, randomness, fadeOut);
            break;
        case TweenKind::LookAt: h = tween::LookAt(t, v, duration); break;
    }
    // Nothing usable was found to tween. `handle_` stays inactive, so the next Play tries again.
    if (!h.IsActive()) return;
    Ref<TweenAnimation> self(this);
    // These must be set before the first update, which reads `relative` and the delay. Auto-kill
    // is off so that the finished tween keeps its record for Restart and Rewind.
    h.SetDelay(delay).SetEase(ease).SetLoops(loops, loopType).SetRelative(relative).SetAutoKill(false);
    // An empty list installs no callback, so calls added later wait for a new tween. A list that
    // is not empty is read when the event fires.
    if (!onStart.empty())
        h.OnStart([self] {
            if (TweenAnimation* a = self.get()) a->RunEvents(a->onStart, "start");
        });
    if (!onComplete.empty())
        h.OnComplete([self] {
            if (TweenAnimation* a = self.get()) a->RunEvents(a->onComplete, "completion");
        });
    handle_ = h;
}

void TweenAnimation::Play() {
    if (destroying()) return;
    if (handle_.IsActive()) {
        // A tween waiting out its delay counts as playing, so what remains here is paused or
        // rewound.
        if (!handle_.IsPlaying() && !handle_.IsComplete()) handle_.Play();  // paused
        return;
    }
    Create();
}

void TweenAnimation::Restart() {
    if (destroying()) return;
    if (!handle_.IsActive()) {
        Create();
        return;
    }
    handle_.Restart();
}

void TweenAnimation::Pause() { handle_.Pause(); }
void TweenAnimation::Rewind() { handle_.Rewind(); }
void TweenAnimation::Complete() { handle_.Complete(); }
void TweenAnimation::Kill() {
    handle_.Kill();
    handle_ = {};
}

namespace {
// Counts the components for which `f` returns true, whether or not their state changed: PlayAll on
// three animations returns 3 even if one had already finished.
template <class F>
int ForEach(GameObject& obj, F&& f) {
    int n = 0;
    for (TweenAnimation* a : obj.GetComponents<TweenAnimation>()) {
        if (f(*a)) ++n;
    }
    return n;
}
}  // namespace

int TweenAnimation::PlayAll(GameObject& obj) {
    return ForEach(obj, [](TweenAnimation& a) {
        a.Play();
        return true;
    });
}
int TweenAnimation::PlayById(GameObject& obj, const std::string& tween_id) {
    return ForEach(obj, [&](TweenAnimation& a) {
        if (a.id != tween_id) return false;
        a.Play();
        return true;
    });
}
int TweenAnimation::RestartAll(GameObject& obj) {
    return ForEach(obj, [](TweenAnimation& a) {
        a.Restart();
        return true;
    });
}
int TweenAnimation::RestartById(GameObject& obj, const std::string& tween_id) {
    return ForEach(obj, [&](TweenAnimation& a) {
        if (a.id != tween_id) return false;
        a.Restart();
        return true;
    });
}

}  // namespace eng
