// Designer-made tweens: a tween described in scene data, played by code or by
// a bound call.
//
//   { "type": "TweenAnimation", "id": "1", "kind": "localRotate", "to": [0, 0, 40],
//     "duration": 0.5, "delay": 0, "ease": "OutQuad", "loops": 1, "loopType": "Yoyo",
//     "autoPlay": false, "relative": false,
//     "onComplete": [ { "target": { "ref": "player", "component": "Player" }, "call": "Next" } ] }
//
// Fields (all optional but `kind` and `to`):
//   kind      move, localMove, moveX, moveY, moveZ, localMoveX, localMoveY, localMoveZ,
//             rotate, localRotate (Euler degrees, shortest way), scale, fade (alpha of
//             "_Color", or of a UI colour), color, shakeScale, lookAt (a world point)
//   to        the end value: a number (one-axis kinds, fade, uniform scale) or a list
//             of 2-4 numbers (vectors, colours RGBA)
//   duration  seconds (default 1); delay seconds (default 0)
//   ease      Linear, OutQuad (default), OutBounce... (see easing.h; any letter case)
//   loops     total plays, -1 endless (default 1); loopType Restart, Yoyo, Incremental
//   id        free string for PlayById / RestartById
//   autoPlay  plays at the component's Start (default false)
//   relative  `to` is a change added to the start value
//   target    object to tween (default: this component's object)
//   strength, vibrato, randomness, fadeOut: shakeScale settings (1, 10, 90, true)
//   onStart, onComplete: lists of bound calls, run at each start / completion
//
// The tween is made at the first Play (its end value is read then) and kept
// after completing, so Restart works any number of times. Playing a tween
// that is playing or finished changes nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/tween/tween.h"

namespace eng {

enum class TweenKind {
    Move,
    LocalMove,
    MoveX,
    MoveY,
    MoveZ,
    LocalMoveX,
    LocalMoveY,
    LocalMoveZ,
    Rotate,
    LocalRotate,
    Scale,
    Fade,
    Color,
    ShakeScale,
    LookAt,
};

class TweenAnimation : public Component {
public:
    static constexpr const char* kRefTypeName = "TweenAnimation";

    TweenKind kind = TweenKind::Move;
    Vec4 to{0, 0, 0, 1};
    float duration = 1.f;
    float delay = 0.f;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::string id;
    bool autoPlay = false;
    bool relative = false;
    Ref<GameObject> target;
    float strength = 1.f;
    int vibrato = 10;
    float randomness = 90.f;
    bool fadeOut = true;
    std::vector<BoundCall> onStart;
    std::vector<BoundCall> onComplete;

    // Starts it (made now on first use); resumes it when paused; otherwise nothing.
    void Play();
    // Back to its start values and playing again from its delay, also after
    // completion; plays it for the first time if it never played.
    void Restart();
    void Pause();
    // Back to its start values, paused.
    void Rewind();
    // Jumps to the end (completion events run).
    void Complete();
    // Ends it silently; a later Play makes a fresh tween.
    void Kill();

    bool isPlaying() const { return handle_.IsPlaying(); }
    bool isComplete() const { return handle_.IsComplete(); }
    const TweenHandle& handle() const { return handle_; }

    // Every designer tween on `obj` (enabled or not); the count it acted on.
    static int PlayAll(GameObject& obj);
    static int PlayById(GameObject& obj, const std::string& id);
    static int RestartAll(GameObject& obj);
    static int RestartById(GameObject& obj, const std::string& id);

    // The same, as operations for bound calls (on this component's object).
    void PlayAllOp() { PlayAll(gameObject()); }
    void PlayByIdOp(const std::string& tween_id) { PlayById(gameObject(), tween_id); }
    void RestartAllOp() { RestartAll(gameObject()); }
    void RestartByIdOp(const std::string& tween_id) { RestartById(gameObject(), tween_id); }

    void Start() override;
    void OnDestroy() override;

private:
    void Create();
    void RunEvents(const std::vector<BoundCall>& calls, const char* what) const;
    TweenHandle handle_;
};

}  // namespace eng
