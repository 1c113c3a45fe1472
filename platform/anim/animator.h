// Animator: named bool parameters choose a state; each state plays a clip of
// keyframed local transforms on named descendant bones; state changes
// crossfade. Poses at frame step 8 (before LateUpdate), only while the
// component is enabled on an active object.
//
// Data (inline in the component, or an asset "controller": "anim/soldier"
// holding the same keys in assets/anim/soldier.json):
//
//   { "type": "Animator",
//     "parameters": { "Run": false, "Fire": false },        initial values (optional)
//     "crossfade": 0.15,                                     seconds (default 0.15)
//     "states": [                                            first match wins, in order
//       { "name": "Fire", "clip": "fire", "when": { "Fire": true } },
//       { "name": "Run",  "clip": "run",  "when": { "Run": true }, "speed": 1.2, "fade": 0.1 },
//       { "name": "Idle", "clip": "idle" } ],                no "when": always matches
//     "clips": {
//       "run": { "length": 0.6, "loop": true,
//                "bones": { "LegL": { "rotation": [[0, 30,0,0], [0.3, -30,0,0], [0.6, 30,0,0]] },
//                           "Body": { "position": [[0, 0,1,0], [0.3, 0,1.05,0], [0.6, 0,1,0]],
//                                     "scale": [[0, 1], [0.6, 1]] } } } } }
//
// Keys are [time, x, y, z] (rotation: Euler degrees; scale may be [time, s]),
// sorted by time; values between keys are interpolated linearly (rotations
// by slerp). A clip's length defaults to its last key. The bone "." is the
// animator's own object; other names are found among its descendants
// (depth-first), "Body/Leg" finding "Leg" below "Body". Every bone some clip animates is posed every frame: from
// the current clip, or its rest pose (its pose when first bound) where the
// current clip has no keys for it.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {

class Transform;

struct AnimationClip {
    template <class V>
    struct Key {
        float time;
        V value;
    };
    struct Track {
        std::string bone;
        std::vector<Key<Vec3>> position;
        std::vector<Key<Quat>> rotation;
        std::vector<Key<Vec3>> scale;
    };
    std::string name;
    float length = 0;  // seconds
    bool loop = true;
    std::vector<Track> tracks;
};

struct AnimatorState {
    std::string name;
    std::string clip;  // "" = rest pose
    float speed = 1.f;
    float fade = -1.f;  // crossfade into this state; < 0 = the controller's
    std::vector<std::pair<std::string, bool>> when;
};

// States, clips and parameter defaults; shared by every animator using it.
struct AnimatorController {
    static constexpr const char* kAssetKind = "animator";
    std::map<std::string, bool> parameters;
    std::vector<AnimatorState> states;
    std::map<std::string, AnimationClip> clips;
    float crossfade = 0.15f;

    const AnimationClip* FindClip(const std::string& name) const;
    // Reads the keys above ("parameters", "crossfade", "states", "clips");
    // returns "" or an error sentence naming the bad entry.
    std::string ReadKey(const std::string& key, const nlohmann::json& value);
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, std::string& error);
    // Problems between keys (a state naming an unknown clip); "" when none.
    std::string Check() const;
};

class Animator : public Component {
public:
    static constexpr const char* kRefTypeName = "Animator";

    float speed = 1.f;  // multiplies every state's playback speed

    // Unknown names are stored (and read back) harmlessly.
    void SetBool(const std::string& name, bool value) { params_[name] = value; }
    bool GetBool(const std::string& name) const;
    const std::map<std::string, bool>& parameters() const { return params_; }

    void SetController(std::shared_ptr<AnimatorController> c);
    const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
    // The animator's own controller for states and clips written inline in
    // its data (made on first use, replacing a shared one).
    AnimatorController& InlineController();
    bool hasInlineController() const { return inline_; }

    // The state chosen at the last pose ("" before the first).
    const std::string& currentState() const { return current_; }
    float stateTime() const { return state_time_; }  // seconds into the current state
    bool inTransition() const { return fade_total_ > 0 && fade_elapsed_ < fade_total_; }
    int poseCount() const { return poses_; }  // frames posed so far (tests)

    // Frame step 8 (AnimationStep): choose the state, advance, pose the bones.
    void Evaluate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Pose {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1};
    };
    struct Bone {
        std::string name;
        Ref<Transform> transform;
        Pose rest;
        Pose from;  // at the start of the current crossfade
        bool bound = false;
    };
    const AnimatorState* Choose() const;
    void BindBones();
    Pose Sample(const Bone& b, const AnimationClip* clip, float t) const;

    std::shared_ptr<AnimatorController> controller_;
    std::map<std::string, bool> params_;
    std::vector<Bone> bones_;
    bool bones_bound_ = false;
    bool inline_ = false;
    std::string current_;
    bool has_state_ = false;
    float state_time_ = 0;
    float fade_total_ = 0;
    float fade_elapsed_ = 0;
    int poses_ = 0;
};

}  // namespace eng
