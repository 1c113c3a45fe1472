// Tweens: values of scene objects driven over time (frame step 7).
//
//   tween::MoveTo(box.transform(), {0, 2, 0}, 0.5f)
//       .SetDelay(1).SetEase(Ease::Linear)
//       .OnComplete([this] { Open(); });
//
// Rules every kind follows:
// - End values are taken when the tween is created (also with a delay); start
//   values when it starts playing, at its first update after the delay.
// - The start callback runs at that first update (never inside the creating
//   call); the completion callback when the last loop ends. Durations are
//   seconds of frame time; a duration of 0 reaches the end at the next update.
// - Several tweens on one property all run, in creation order, so the newest
//   writes last; nothing is killed automatically.
// - Each tween is attached to its target object: when the object (or the
//   component it acts on) is destroyed, or marked for destruction, the tween
//   dies silently (no callbacks). Tweens keep running on inactive objects.
//   KillAll (scene reload) ends every tween without callbacks.
// - Tweens created while the engine updates (in callbacks) first update in
//   the next frame. A callback that throws is logged; the engine goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/easing.h"

namespace eng {

class GameObject;
class Transform;
class Component;
class Material;
class MeshRenderer;

// What happens after a loop ends:
//   Restart      jump back to the start values and play again;
//   Yoyo         play backwards to the start values, then forwards again;
//   Incremental  start where the loop ended and add the same change again.
enum class LoopType { Restart, Yoyo, Incremental };

namespace detail {
class TweenAction;
struct TweenRecord;
}  // namespace detail

// A generation-checked reference to one tween; stale handles do nothing.
// Options return the handle so they chain; set them in the creating
// statement (they are read when the tween starts and as it runs).
class TweenHandle {
public:
    TweenHandle() = default;

    // The tween exists: not killed and not disposed after completing. A kept
    // (SetAutoKill(false)) tween stays active after completing.
    bool IsActive() const;
    // Active, not paused and not complete (also true while waiting out its delay).
    bool IsPlaying() const;
    bool IsComplete() const;

    // Seconds to wait before starting (default 0).
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetEase(Ease ease);  // default Ease::OutQuad
    // Total number of plays (1 = once, the default), or -1 for endless.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The given end value becomes a change added to the start value.
    TweenHandle& SetRelative(bool relative = true);
    // false: the tween is kept after completing (Restart/Rewind work); kill it yourself.
    TweenHandle& SetAutoKill(bool autoKill);
    TweenHandle& OnStart(std::function<void()> fn);
    TweenHandle& OnComplete(std::function<void()> fn);

    TweenHandle& Pause();
    TweenHandle& Play();  // resumes a paused tween; nothing otherwise
    // Back to the start values (if it has started) and playing again from its
    // delay; loops count again. A completed kept tween plays once more.
    TweenHandle& Restart();
    // Back to the start values (if it has started), paused.
    TweenHandle& Rewind();
    // Ends it silently.
    void Kill();
    // Jumps to the end value now (an endless tween: the end of its current
    // loop), runs the start callback if it had not run, then the completion.
    void Complete();

    float duration() const;
    float delay() const;
    int loops() const;
    int completedLoops() const;
    uint32_t slot() const { return slot_; }
    bool operator==(const TweenHandle&) const = default;

private:
    friend class TweenEngine;
    TweenHandle(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
    detail::TweenRecord* record() const;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

class TweenEngine {
public:
    static TweenEngine& Get();
    ~TweenEngine();

    // Advances every live tween by the frame time, in creation order.
    void Update(float dt);
    // Ends every tween without callbacks (scene reload).
    void KillAll();
    // Kills the tweens attached to `target` (silently, or completing them).
    int KillTweensOf(const GameObject& target, bool complete = false);
    // Live tweens: waiting, playing, paused or kept after completion.
    int activeCount() const;
    // The generator behind shakes (seeded once; tests may reseed).
    void Seed(uint32_t seed) { rng_.seed(seed); }
    std::mt19937& rng() { return rng_; }

    // Creates a tween attached to `target` (and, when given, to `component`
    // too: it dies with either). Used by the tween kinds.
    TweenHandle Create(GameObject* target, Component* component, std::unique_ptr<detail::TweenAction> action,
                       float duration);

private:
    friend class TweenHandle;
    TweenEngine();
    detail::TweenRecord* Find(uint32_t slot, uint32_t generation) const;
    void Step(detail::TweenRecord& r, float dt);
    void Finish(detail::TweenRecord& r, bool run_callbacks);
    void KillRecord(detail::TweenRecord& r);
    void ApplyAt(detail::TweenRecord& r, GameObject* target, float t_in_loop, int loop);
    // False when the target object or component is gone or going; else sets
    // `target` (when given) to the target object (nullptr for none).
    bool TargetAlive(const detail::TweenRecord& r, GameObject** target = nullptr) const;
    void Begin(detail::TweenRecord& r);
    void Compact();
    void FreeSlot(uint32_t slot);

    std::vector<std::unique_ptr<detail::TweenRecord>> slots_;  // [0] unused; records never move
    std::vector<uint32_t> free_;
    std::vector<uint32_t> pending_free_;  // dead, outside the order, freed at the next compaction
    std::vector<uint32_t> order_;  // creation (or restart) order of the tweens that run
    int live_ = 0;
    bool updating_ = false;
    bool compact_ = false;  // a tween died or completed since the last compaction
    std::mt19937 rng_{0x7a11u};
};

// A component whose colour the colour and fade tweens can drive (UI images and
// texts, 3D texts). Renderers keep using their material instead.
class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color tweenColor() const = 0;
    virtual void SetTweenColor(const Color& c) = 0;
};

// The tween kinds. Transforms are reached through their object; every
// function returns an inactive handle (and logs an error) when it has no
// usable target.
namespace tween {

// World / local position, all axes.
TweenHandle MoveTo(Transform& t, const Vec3& to, float duration);
TweenHandle LocalMoveTo(Transform& t, const Vec3& to, float duration);
// One axis; the other axes are read live, so two one-axis tweens combine.
TweenHandle MoveX(Transform& t, float to, float duration);
TweenHandle MoveY(Transform& t, float to, float duration);
TweenHandle MoveZ(Transform& t, float to, float duration);
TweenHandle LocalMoveX(Transform& t, float to, float duration);
TweenHandle LocalMoveY(Transform& t, float to, float duration);
TweenHandle LocalMoveZ(Transform& t, float to, float duration);
// Euler angles in degrees, the shortest way: each axis turns by its change
// from the start Euler angles wrapped into [-180, 180); the value written is
// Euler(start + change * ease(t)). Incremental loops add the same change
// again. Relative: the angles are the change itself (no wrapping).
TweenHandle RotateTo(Transform& t, const Vec3& euler, float duration);
TweenHandle LocalRotateTo(Transform& t, const Vec3& euler, float duration);
// Local scale.
TweenHandle ScaleTo(Transform& t, const Vec3& to, float duration);
TweenHandle ScaleTo(Transform& t, float uniform, float duration);
// Turns the world rotation to look at a world point (forward = +Z), with
// `up` as the up hint; the direction is taken from the position at start.
TweenHandle LookAt(Transform& t, const Vec3& world_point, float duration, const Vec3& up = vec3::up);
// Shakes the local scale around its start value: about vibrato * duration
// random offsets of `strength` (per axis), each turned from the opposite of
// the last by up to `randomness` degrees (0..180), fading to nothing when
// `fade_out`. Ends exactly at the start scale.
TweenHandle ShakeScale(Transform& t, float duration, float strength = 1.f, int vibrato = 10, float randomness = 90.f,
                       bool fade_out = true);
TweenHandle ShakeScale(Transform& t, float duration, const Vec3& strength, int vibrato = 10, float randomness = 90.f,
                       bool fade_out = true);
// The alpha (or the whole colour) of "_Color". On an object: the material
// instance of the first mesh renderer on it or its active descendants; with
// none, the first ColorTarget component (UI image, text) found the same way.
TweenHandle FadeAlpha(GameObject& obj, float alpha, float duration);
TweenHandle FadeAlpha(MeshRenderer& renderer, float alpha, float duration);
// A material held by the caller; `owner` (optional) is the object it dies with.
TweenHandle FadeAlpha(std::shared_ptr<Material> material, float alpha, float duration, GameObject* owner = nullptr);
TweenHandle ColorTo(GameObject& obj, const Color& to, float duration);
TweenHandle ColorTo(MeshRenderer& renderer, const Color& to, float duration);
// Any float: `get` is read at start, `set` called at every update.
TweenHandle Float(GameObject& owner, std::function<float()> get, std::function<void(float)> set, float to,
                  float duration);

}  // namespace tween
}  // namespace eng
