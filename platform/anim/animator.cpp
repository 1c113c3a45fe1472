/*
 * Reads controller JSON into states and keyframed clips, then poses descendant bones from them
 * frame by frame. The readers return errors as strings, each level adding where it was, and names
 * that refer across keys are tested afterwards. Evaluate binds bone names to transforms on its
 * first run, picks a state from the bool parameters, samples its clip and writes local transforms.
 * Swapping the controller drops bindings and state but keeps parameter values. A crossfade blends
 * from a pose saved at the switch, so the old clip is no longer sampled.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/anim/anim_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"

namespace eng {

using Json = nlohmann::json;

namespace {

std::string Describe(const Json& j) { return DescribeJson(j); }

// [[t, x, y, z], ...]; with `allow_uniform`, [t, s] too.
template <class V, class Make>
std::string ReadKeys(const Json& j, bool allow_uniform, std::vector<AnimationClip::Key<V>>& out, Make make) {
    if (!j.is_array()) return "expected a list of keys [time, x, y, z], got " + Describe(j);
    out.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& k = j[i];
        bool ok = k.is_array() && (k.size() == 4 || (allow_uniform && k.size() == 2));
        if (ok)
            for (auto& n : k) ok = ok && n.is_number();
        if (!ok) return "key " + std::to_string(i) + ": expected [time, x, y, z], got " + Describe(k);
        float n[4] = {};
        for (size_t c = 0; c < k.size(); ++c)
            if (std::string err = codec::ReadFloat(k[c], n[c]); !err.empty())
                return "key " + std::to_string(i) + ": " + err;
        float t = n[0];
        if (t < 0) return "key " + std::to_string(i) + ": time must be 0 or more";
        Vec3 v = k.size() == 2 ? Vec3(n[1]) : Vec3(n[1], n[2], n[3]);
        out.push_back({t, make(v)});
    }
    // SampleKeys searches by time and ReadClip takes the last key as the latest, so both need this
    // order. Stability keeps equal times as written: of two keys at 0.3, the second holds from 0.3
    // on, giving a sudden jump.
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.time < b.time; });
    return {};
}

std::string ReadClip(const std::string& name, const Json& j, AnimationClip& clip) {
    if (!j.is_object()) return "expected {\"length\": s, \"loop\": b, \"bones\": {...}}, got " + Describe(j);
    clip = AnimationClip{};
    clip.name = name;
    float last = 0;
    for (auto& [key, v] : j.items()) {
        if (key == "length") {
            if (!codec::ReadFloat(v, clip.length).empty() || clip.length < 0)
                return "\"length\" must be a number of seconds";
        } else if (key == "loop") {
            if (!v.is_boolean()) return "\"loop\" must be true or false";
            clip.loop = v.get<bool>();
        } else if (key == "bones") {
            if (!v.is_object()) return "\"bones\" must map bone names to their keys";
            for (auto& [bone, channels] : v.items()) {
                if (!channels.is_object()) return "bone '" + bone + "': expected {\"position\"|\"rotation\"|\"scale\": keys}";
                AnimationClip::Track track;
                track.bone = bone;
                for (auto& [ch, keys] : channels.items()) {
                    std::string err;
                    if (ch == "position")
                        err = ReadKeys<Vec3>(keys, false, track.position, [](Vec3 x) { return x; });
                    else if (ch == "rotation")
                        err = ReadKeys<Quat>(keys, false, track.rotation, [](Vec3 e) { return Euler(e); });
                    else if (ch == "scale")
                        err = ReadKeys<Vec3>(keys, true, track.scale, [](Vec3 x) { return x; });
                    else
                        err = "unknown channel (position, rotation or scale)";
                    if (!err.empty()) return "bone '" + bone + "' " + ch + ": " + err;
                }
                for (auto* keys : {&track.position, &track.scale})
                    if (!keys->empty()) last = std::max(last, keys->back().time);
                if (!track.rotation.empty()) last = std::max(last, track.rotation.back().time);
                clip.tracks.push_back(std::move(track));
            }
        } else {
            return "unknown key '" + key + "' (length, loop, bones)";
        }
    }
    // Tests for the key, not for zero, so a written length of 0 stays and Sample holds the clip at
    // its start.
    if (!j.contains("length")) clip.length = last;
    return {};
}

std::string ReadState(const Json& j, AnimatorState& s) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
        return "expected {\"name\": \"State\", \"clip\": \"clip\", \"when\": {...}}, got " + Describe(j);
    // Absent keys must leave the defaults. A fade of -1 makes Evaluate use the controller's
    // crossfade, and since negative fades are refused below, data can't write that marker.
    s = AnimatorState{};
    for (auto& [key, v] : j.items()) {
        if (key == "name") {
            if (!v.is_string()) return "\"name\" must be a state name";
            s.name = v.get<std::string>();
        } else if (key == "clip") {
            if (!v.is_string()) return "\"clip\" must be a clip name";
            s.clip = v.get<std::string>();
        } else if (key == "speed") {
            if (std::string err = codec::ReadFloat(v, s.speed); !err.empty()) return "\"speed\": " + err;
        } else if (key == "fade") {
            if (!codec::ReadFloat(v, s.fade).empty() || s.fade < 0) return "\"fade\" must be seconds (0 or more)";
        } else if (key == "when") {
            if (!v.is_object()) return "\"when\" must map parameter names to true/false";
            for (auto& [p, b] : v.items()) {
                if (!b.is_boolean()) return "\"when\": '" + p + "' must be true or false";
                s.when.emplace_back(p, b.get<bool>());
            }
        } else {
            return "unknown key '" + key + "' (name, clip, speed, fade, when)";
        }
    }
    return {};
}

// Needs at least one key, since front() and back() are read unchecked; Sample skips empty
// channels. Times outside the keys hold the nearest end value.
template <class V, class Lerp>
V SampleKeys(const std::vector<AnimationClip::Key<V>>& keys, float t, Lerp lerp) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The returns above leave t between the end keys, so hi is neither begin() nor end() and hi -
    // 1 exists. With keys at 0, 0.3 and 0.6, t = 0.45 gives f = 0.5.
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const auto& k) { return x < k.time; });
    auto lo = hi - 1;
    float span = hi->time - lo->time;
    float f = span > 0 ? (t - lo->time) / span : 1.f;
    return lerp(lo->value, hi->value, f);
}

}  // namespace

// --- controller ------------------------------------------------------------

const AnimationClip* AnimatorController::FindClip(const std::string& n) const {
    auto it = clips.find(n);
    return it == clips.end() ? nullptr : &it->second;
}

// Parameters merge into those present, while states and clips are replaced whole. Those two are
// built in a local and moved in at the end, so a bad entry leaves the old ones in place.
std::string AnimatorController::ReadKey(const std::string& key, const Json& v) {
    if (key == "parameters") {
        if (!v.is_object()) return "expected {\"Name\": false, ...}, got " + Describe(v);
        for (auto& [p, b] : v.items()) {
            if (!b.is_boolean()) return "'" + p + "' must be true or false";
            parameters[p] = b.get<bool>();
        }
    } else if (key == "crossfade") {
        float f = 0;
        if (!codec::ReadFloat(v, f).empty() || f < 0) return "expected seconds (0 or more), got " + Describe(v);
        crossfade = f;
    } else if (key == "states") {
        if (!v.is_array()) return "expected a list of states, got " + Describe(v);
        std::vector<AnimatorState> out(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            std::string err = ReadState(v[i], out[i]);
            if (!err.empty()) return "state " + std::to_string(i) + ": " + err;
        }
        states = std::move(out);
    } else if (key == "clips") {
        if (!v.is_object()) return "expected {\"clipName\": {...}}, got " + Describe(v);
        std::map<std::string, AnimationClip> out;
        for (auto& [name, c] : v.items()) {
            std::string err = ReadClip(name, c, out[name]);
            if (!err.empty()) return "clip '" + name + "': " + err;
        }
        clips = std::move(out);
    } else {
        return "unknown key '" + key + "'";
    }
    return {};
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, std::string& error) {
    if (!j.is_object()) {
        error = "an animator controller is an object with \"states\" and \"clips\"";
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    for (auto& [key, v] : j.items()) {
        std::string err = c->ReadKey(key, v);
        if (!err.empty()) {
            error = key + ": " + err;
            return nullptr;
        }
    }
    // Waits until the loop is done, because a state can only be matched to clips already read.
    error = c->Check();
    return error.empty() ? c : nullptr;
}

std::string AnimatorController::Check() const {
    for (const AnimatorState& s : states)
        if (!s.clip.empty() && !FindClip(s.clip)) return "state '" + s.name + "' names no clip '" + s.clip + "'";
    return {};
}

// --- animator ----------------------------------------------------------------

bool Animator::GetBool(const std::string& name) const {
    // A name never set reads as false, so a state wanting it false matches. find() keeps the query
    // from adding an entry.
    auto it = params_.find(name);
    return it != params_.end() && it->second;
}

AnimatorController& Animator::InlineController() {
    // A controller from SetController may be shared, so it is swapped for a fresh one and not
    // edited. The flag is set after the call because SetController clears it.
    if (!inline_ || !controller_) {
        SetController(std::make_shared<AnimatorController>());
        inline_ = true;
    }
    return *controller_;
}

void Animator::SetController(std::shared_ptr<AnimatorController> c) {
    controller_ = std::move(c);
    inline_ = false;
    // The bindings belong to the old clips. Dropping them makes the next Evaluate bind again, and
    // clearing has_state_ lets it enter a state without a crossfade.
    bones_.clear();
    bones_bound_ = false;
    has_state_ = false;
    current_.clear();
    // try_emplace fills in missing names only, so values from an earlier SetBool or the previous
    // controller outlive the swap.
    if (controller_)
        for (auto& [name, value] : controller_->parameters) params_.try_emplace(name, value);
}

void Animator::Awake() {
    if (!controller_) return;
    // Repeated here because an inline controller is still empty when SetController sees it;
    // parameters read into it later arrive now.
    for (auto& [name, value] : controller_->parameters) params_.try_emplace(name, value);
    std::string err = controller_->Check();
    if (!err.empty()) log::Error("Animator on '" + gameObject().name() + "': " + err);
}

void Animator::OnEnable() { detail::TrackAnimator(*this, true); }
void Animator::OnDisable() { detail::TrackAnimator(*this, false); }

const AnimatorState* Animator::Choose() const {
    // List order is priority: with Fire, Run and Idle listed and both Fire and Run true, Fire is
    // returned. An empty `when` leaves `all` true, so states after it are never reached. The
    // caller must have a controller.
    for (const AnimatorState& s : controller_->states) {
        bool all = true;
        for (auto& [p, want] : s.when)
            if (GetBool(p) != want) {
                all = false;
                break;
            }
        if (all) return &s;
    }
    return nullptr;
}

void Animator::BindBones() {
    // Set before the search, so a missing bone is warned about once and not looked for again until
    // the controller changes.
    bones_bound_ = true;
    bones_.clear();
    // Takes the bones of all clips, since a bone must go back to rest in states that don't animate
    // it. The set leaves one Bone per name.
    std::set<std::string> names;
    for (auto& [n, clip] : controller_->clips)
        for (auto& track : clip.tracks) names.insert(track.bone);
    for (const std::string& n : names) {
        Bone b;
        b.name = n;
        Transform* t = &transform();
        if (n != ".") {
            // "Body/Leg": each part is looked up below the previous one.
            size_t start = 0;
            // For "Body/Leg" the first pass finds the slash at 4 and looks up "Body"; start
            // becomes 5 and "Leg" is the last part. Empty parts are skipped, and a failed lookup
            // ends the walk with t null.
            while (t && start <= n.size()) {
                size_t slash = n.find('/', start);
                std::string part = n.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                if (!part.empty()) t = t->Find(part);
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
        }
        if (!t) {
            log::Warning("Animator on '" + gameObject().name() + "': no bone named '" + n + "' below it");
            continue;
        }
        b.transform = Ref<Transform>(t);
        // Rest is whatever the transform holds now, so a bind after a controller swap takes the
        // pose last written.
        b.rest = {t->localPosition(), t->localRotation(), t->localScale()};
        b.bound = true;
        bones_.push_back(std::move(b));
    }
}

Animator::Pose Animator::Sample(const Bone& b, const AnimationClip* clip, float t) const {
    Pose p = b.rest;
    if (!clip) return p;
    float ct = t;
    // With length 0.6 and t = 1.5, a looping clip is read at 0.3 and a non-looping one stays at
    // 0.6. Zero length is kept out because fmod by zero gives NaN.
    if (clip->length > 0) ct = clip->loop ? std::fmod(t, clip->length) : std::min(t, clip->length);
    else ct = 0;
    for (const AnimationClip::Track& track : clip->tracks) {
        if (track.bone != b.name) continue;
        auto mix3 = [](const Vec3& a, const Vec3& c, float f) { return a * (1.f - f) + c * f; };
        if (!track.position.empty()) p.position = SampleKeys(track.position, ct, mix3);
        if (!track.rotation.empty())
            p.rotation = SampleKeys(track.rotation, ct, [](const Quat& a, const Quat& c, float f) {
                return glm::normalize(glm::slerp(a, c, f));
            });
        if (!track.scale.empty()) p.scale = SampleKeys(track.scale, ct, mix3);
        break;
    }
    return p;
}

void Animator::Evaluate(float dt) {
    if (!controller_) return;
    if (!bones_bound_) BindBones();
    const AnimatorState* s = Choose();
    std::string name = s ? s->name : std::string();
    // No match counts as a state named "", so has_state_ is needed to tell that from the first
    // call. States are compared by name: two entries sharing one switch without a fade or a time
    // reset.
    if (!has_state_ || name != current_) {
        // Saves the pose on show, not the old clip's, so a switch during a running crossfade goes
        // on from the current mix without a jump.
        for (Bone& b : bones_)
            if (Transform* t = b.transform.get()) b.from = {t->localPosition(), t->localRotation(), t->localScale()};
        float fade = s && s->fade >= 0 ? s->fade : controller_->crossfade;
        fade_total_ = has_state_ ? fade : 0.f;  // the first state is taken at once
        fade_elapsed_ = 0;
        state_time_ = 0;
        current_ = name;
        has_state_ = true;
    }
    // Both speeds scale clip time but not the fade: at dt 0.05 with speeds 1 and 1.2, the clip
    // moves 0.06 s and the fade 0.05 s.
    state_time_ += dt * speed * (s ? s->speed : 1.f);
    fade_elapsed_ += dt;
    const AnimationClip* clip = s ? controller_->FindClip(s->clip) : nullptr;
    // Elapsed time has already advanced, so a 0.15 s fade at dt 0.05 starts near w = 1/3, not at
    // 0.
    float w = fade_total_ > 0 ? Clamp01(fade_elapsed_ / fade_total_) : 1.f;
    for (Bone& b : bones_) {
        Transform* t = b.transform.get();
        if (!t) continue;
        Pose p = Sample(b, clip, state_time_);
        if (w < 1.f) {
            p.position = b.from.position * (1.f - w) + p.position * w;
            p.rotation = glm::normalize(glm::slerp(b.from.rotation, p.rotation, w));
            p.scale = b.from.scale * (1.f - w) + p.scale * w;
        }
        t->SetLocalPosition(p.position);
        t->SetLocalRotation(p.rotation);
        t->SetLocalScale(p.scale);
    }
    ++poses_;
}

}  // namespace eng
