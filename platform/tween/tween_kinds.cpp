// The tween kinds: what each one reads at start and writes as it runs.
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_action.h"

namespace eng {

using detail::Mix;
using detail::TweenAction;

namespace {

// The value of loop `loop` of an incremental run at progress k: each loop
// covers the same change, starting where the last one ended.
template <class T>
T Segment(const T& from, const T& to, int loop, float k) {
    // The first loop blends straight to `to`, so k = 1 gives exactly that value, without the
    // rounding of `to - from`.
    if (loop == 0) return Mix(from, to, k);
    T change = to - from;
    // From 2 to 5, loop 2 at k = 0.5 blends 8 and 11 into 9.5. A loop's end and the next loop's
    // start use the same expression, so there is no jump between them.
    return Mix(from + change * static_cast<float>(loop), from + change * static_cast<float>(loop + 1), k);
}

// --- position --------------------------------------------------------------

class PositionAction final : public TweenAction {
public:
    // `axis` is -1 for all axes, or 0 to 2 for x, y or z; then only that component of `to` counts.
    PositionAction(const Vec3& to, bool local, int axis) : to_(to), local_(local), axis_(axis) {}
    bool Begin(GameObject* go, bool relative) override {
        Vec3 p = Read(go->transform());
        if (axis_ < 0) {
            from_ = p;
            end_ = relative ? p + to_ : to_;
        } else {
            // The single value is copied into all three components, so Apply can take it from
            // `v.x` whatever the axis. MoveY from 1 to 4 stores (1, 1, 1) and (4, 4, 4).
            from_ = Vec3(p[axis_]);
            end_ = Vec3(relative ? p[axis_] + to_[axis_] : to_[axis_]);
        }
        return true;
    }
    void Apply(GameObject* go, float k, int loop, bool) override {
        Transform& t = go->transform();
        Vec3 v = Segment(from_, end_, loop, k);
        if (axis_ >= 0) {
            float a = v.x;
            // The position is read again at each update, so the other two axes keep what other
            // tweens or code wrote since. Using the start position here would undo their movement.
            v = Read(t);
            v[axis_] = a;
        }
        if (local_) t.SetLocalPosition(v);
        else t.SetPosition(v);
    }

private:
    Vec3 Read(const Transform& t) const { return local_ ? t.localPosition() : t.position(); }
    Vec3 to_, from_{0}, end_{0};
    bool local_;
    int axis_;  // -1 = all
};

// --- rotation (Euler, shortest way per axis) ----------------------------------

class RotationAction final : public TweenAction {
public:
    RotationAction(const Vec3& euler, bool local) : to_(euler), local_(local) {}
    bool Begin(GameObject* go, bool relative) override {
        Transform& t = go->transform();
        from_ = local_ ? t.localEulerAngles() : t.eulerAngles();
        relative_ = relative;
        if (relative) {
            // Not wrapped, so a relative 360 makes a full turn instead of none.
            change_ = to_;
        } else {
            // From 350 to 10 the difference is -340, which wraps to 20. Halfway the angle is 360,
            // the short way round, not 180.
            for (int i = 0; i < 3; ++i) change_[i] = WrapAngle180(to_[i] - from_[i]);
        }
        return true;
    }
    void Apply(GameObject* go, float k, int loop, bool at_end) override {
        Quat q;
        // Start plus change can differ from the target by rounding or by whole turns, such as 370
        // for 10. The shortcut holds only for loop 0, since later incremental loops end further
        // on, and not for relative tweens, where `to_` is a change. The k test leaves out the
        // backward end of a yoyo, where k is 0.
        if (at_end && loop == 0 && k == 1.f && !relative_) q = Euler(to_);  // the target itself, exactly
        else q = Euler(from_ + change_ * (static_cast<float>(loop) + k));
        Transform& t = go->transform();
        if (local_) t.SetLocalRotation(q);
        else t.SetRotation(q);
    }

private:
    Vec3 to_, from_{0}, change_{0};
    bool local_;
    bool relative_ = false;
};

// --- scale -------------------------------------------------------------------

class ScaleAction final : public TweenAction {
public:
    explicit ScaleAction(const Vec3& to) : to_(to) {}
    bool Begin(GameObject* go, bool relative) override {
        from_ = go->transform().localScale();
        // Relative scale adds and does not multiply: 2 with a change of 0.5 ends at 2.5.
        end_ = relative ? from_ + to_ : to_;
        return true;
    }
    void Apply(GameObject* go, float k, int loop, bool) override {
        go->transform().SetLocalScale(Segment(from_, end_, loop, k));
    }

private:
    Vec3 to_, from_{1}, end_{1};
};

// --- look-at -------------------------------------------------------------------

class LookAtAction final : public TweenAction {
public:
    LookAtAction(const Vec3& point, const Vec3& up) : point_(point), up_(up) {}
    bool Begin(GameObject* go, bool) override {
        Transform& t = go->transform();
        from_ = t.rotation();
        // The direction is fixed here. If the object or the point of interest moves during the
        // tween, the final rotation stays the same.
        Vec3 d = point_ - t.position();
        // At almost zero distance there is no direction to look in, so the end equals the start
        // and the rotation holds still.
        to_ = glm::length(d) < 1e-6f ? from_ : LookRotation(d, up_);
        return true;
    }
    void Apply(GameObject* go, float k, int, bool) override {
        // Both ends bypass slerp and so are free of its rounding. An overshooting k goes through
        // slerp and turns past the target.
        Quat q = k == 1.f ? to_ : (k == 0.f ? from_ : glm::slerp(from_, to_, k));
        go->transform().SetRotation(q);
    }
    // Apply ignores the loop index, as a second loop towards the same point has no further change
    // to add.
    bool SupportsIncremental() const override { return false; }

private:
    Vec3 point_, up_;
    Quat from_{1, 0, 0, 0}, to_{1, 0, 0, 0};
};

// --- scale shake -----------------------------------------------------------------

class ShakeScaleAction final : public TweenAction {
public:
    // `duration` serves only to work out the number of offsets; the engine does the timing.
    ShakeScaleAction(float duration, const Vec3& strength, int vibrato, float randomness, bool fade_out)
        : duration_(duration), strength_(strength), vibrato_(vibrato), randomness_(randomness), fade_out_(fade_out) {}

    bool Begin(GameObject* go, bool) override {
        rest_ = go->transform().localScale();
        // Vibrato 10 over 0.5 seconds gives 5 segments. At least 2 are needed for one offset
        // between the two zero ends, and the upper limit bounds the memory and the work done at
        // start.
        int n = static_cast<int>(std::lround(static_cast<double>(vibrato_) * duration_));
        if (n < 2) n = 2;
        if (n > 10000) n = 10000;
        points_.assign(static_cast<size_t>(n) + 1, Vec3(0));
        // The generator is shared by all shakes, so a fixed seed repeats a shake only when the
        // draws before it are the same too.
        std::mt19937& rng = TweenEngine::Get().rng();
        std::uniform_real_distribution<float> unit(-1.f, 1.f);
        auto random_dir = [&] {
            for (int tries = 0; tries < 32; ++tries) {
                Vec3 v{unit(rng), unit(rng), unit(rng)};
                float l = glm::length(v);
                // Points outside the unit sphere are rejected, because normalizing points from the
                // whole cube would favour its corners. Very short vectors are dropped, as their
                // direction is imprecise. About half the draws pass, so the fallback after 32
                // tries is very rare.
                if (l > 1e-3f && l <= 1.f) return v / l;
            }
            return Vec3{1, 0, 0};
        };
        float spread = Clamp(randomness_, 0.f, 180.f);
        Vec3 dir = random_dir();
        for (int i = 1; i < n; ++i) {
            // The first offset uses the random direction as it is. Later ones swing back across
            // the rest scale: a spread of 0 flips exactly to the opposite side each time.
            if (i > 1) {
                // Turn away from the opposite of the last offset by up to `spread` degrees.
                Vec3 back = -dir;
                // The cross product is perpendicular to `back`, so rotating about it turns the
                // direction by the full `angle`.
                Vec3 axis = glm::cross(back, random_dir());
                // A random direction nearly parallel to `back` gives no usable axis, so Y is
                // tried. If that fails too, `back` lies along Y, and X is then perpendicular to
                // it.
                if (glm::length(axis) < 1e-4f) axis = glm::cross(back, Vec3{0, 1, 0});
                if (glm::length(axis) < 1e-4f) axis = Vec3{1, 0, 0};
                axis = glm::normalize(axis);
                float angle = glm::radians(unit(rng) * spread);
                dir = glm::normalize(glm::angleAxis(angle, axis) * back);
            }
            // With n = 5 the factors are 0.8, 0.6, 0.4 and 0.2. Without fading they stay at 1, and
            // only the last segment returns to rest.
            float amp = fade_out_ ? static_cast<float>(n - i) / static_cast<float>(n) : 1.f;
            // Multiplied per axis, so an axis with strength 0 keeps its scale.
            points_[static_cast<size_t>(i)] = strength_ * dir * amp;
        }
        return true;
    }
    void Apply(GameObject* go, float k, int, bool) override {
        Transform& t = go->transform();
        // Eases that overshoot give k outside 0 to 1, where there are no points to read; the rest
        // scale is written there as well as at both ends.
        if (points_.empty() || k >= 1.f || k <= 0.f) {
            t.SetLocalScale(rest_);
            return;
        }
        // With 5 segments, k = 0.5 gives x = 2.5, halfway between points 2 and 3.
        float x = k * static_cast<float>(points_.size() - 1);
        size_t i = static_cast<size_t>(x);
        // For k just below 1 the product can round up to the last index. Stepping back keeps `i +
        // 1` inside the list.
        if (i >= points_.size() - 1) i = points_.size() - 2;
        float f = x - static_cast<float>(i);
        t.SetLocalScale(rest_ + Mix(points_[i], points_[i + 1], f));
    }
    bool SupportsIncremental() const override { return false; }

private:
    float duration_;
    Vec3 strength_;
    int vibrato_;
    float randomness_;
    bool fade_out_;
    Vec3 rest_{1};
    std::vector<Vec3> points_;  // offsets from the rest scale; first and last are zero
};

// --- colour / alpha ---------------------------------------------------------------

// Where a colour tween writes: a renderer's material instance, a material
// held by the caller, or a ColorTarget component.
class ColorAction final : public TweenAction {
public:
    // Selects which of the three public members below is used. Whoever creates the action must
    // fill in the matching one before handing it to the engine.
    enum class Where { Renderer, Material, Target };
    ColorAction(Where where, const Color& to, bool alpha_only) : where_(where), to_(to), alpha_only_(alpha_only) {}

    Ref<MeshRenderer> renderer;
    std::shared_ptr<Material> material;
    Ref<Component> target;

    bool Begin(GameObject*, bool relative) override {
        bool ok = true;
        Color c = Read(ok);
        // Without a colour to start from, returning false makes the engine drop the tween.
        if (!ok) return false;
        from_ = c.vec4();
        // The sum is not clamped here: alpha 0.8 with a relative 0.5 aims at 1.3.
        end_ = relative ? from_ + to_.vec4() : to_.vec4();
        return true;
    }
    void Apply(GameObject*, float k, int loop, bool) override {
        bool ok = true;
        // For a fade, the current colour supplies the red, green and blue to keep, so a change
        // made to them meanwhile survives. For a whole-colour tween, this only checks that the
        // destination still exists.
        Color c = Read(ok);
        if (!ok) return;
        Vec4 v = Segment(from_, end_, loop, k);
        if (alpha_only_) c.a = v.w;
        else c = Color(v.x, v.y, v.z, v.w);
        Write(c);
    }

private:
    // Clears `ok` when the destination is gone; the returned colour is then a placeholder that
    // both callers discard.
    Color Read(bool& ok) {
        switch (where_) {
            case Where::Renderer:
                if (MeshRenderer* r = renderer.get()) return r->material().GetColor("_Color");
                break;
            case Where::Material:
                if (material) return material->GetColor("_Color");
                break;
            case Where::Target:
                // ColorTarget is not derived from Component, so a dynamic_cast is needed to cross
                // between the two bases. It gives null for a null pointer as well.
                if (auto* t = dynamic_cast<ColorTarget*>(target.get())) return t->tweenColor();
                break;
        }
        ok = false;
        return {};
    }
    void Write(const Color& c) {
        switch (where_) {
            case Where::Renderer:
                if (MeshRenderer* r = renderer.get()) r->material().SetColor("_Color", c);
                break;
            case Where::Material:
                if (material) material->SetColor("_Color", c);
                break;
            case Where::Target:
                if (auto* t = dynamic_cast<ColorTarget*>(target.get())) t->SetTweenColor(c);
                break;
        }
    }
    Where where_;
    Color to_;
    bool alpha_only_;
    Vec4 from_{1}, end_{1};
};

class FloatAction final : public TweenAction {
public:
    FloatAction(std::function<float()> get, std::function<void(float)> set, float to)
        : get_(std::move(get)), set_(std::move(set)), to_(to) {}
    bool Begin(GameObject*, bool relative) override {
        // Without a getter the start is 0, so a relative tween then ends at `to_` itself.
        from_ = get_ ? get_() : 0.f;
        end_ = relative ? from_ + to_ : to_;
        // Refusing to start without a setter is what lets Apply call `set_` unchecked; calling an
        // empty std::function would throw.
        return static_cast<bool>(set_);
    }
    void Apply(GameObject*, float k, int loop, bool) override { set_(Segment(from_, end_, loop, k)); }

private:
    std::function<float()> get_;
    std::function<void(float)> set_;
    float to_, from_ = 0, end_ = 0;
};

// The action does not keep the Transform. It gets the object from the engine at each call and asks
// it for the transform, so the object is the only lifetime anchor.
TweenHandle OnTransform(Transform& t, std::unique_ptr<TweenAction> a, float duration) {
    return TweenEngine::Get().Create(&t.gameObject(), nullptr, std::move(a), duration);
}

// The object itself whatever its state, then its active descendants depth-first.
template <class T>
T* FirstOnSelfOrActiveChildren(const GameObject& go) {
    if (T* c = go.GetComponent<T>()) return c;
    for (Transform* child : go.transform().children()) {
        // An inactive child is skipped with everything below it. A match deep under the first
        // child comes before one on the second child.
        if (!child->gameObject().activeSelf()) continue;
        if (T* c = FirstOnSelfOrActiveChildren<T>(child->gameObject())) return c;
    }
    return nullptr;
}

TweenHandle ColorOnObject(GameObject& obj, const Color& to, float duration, bool alpha_only, const char* what) {
    // Renderers are searched for through the whole hierarchy first, so one on a child wins over a
    // ColorTarget on `obj` itself.
    if (MeshRenderer* r = FirstOnSelfOrActiveChildren<MeshRenderer>(obj)) {
        auto a = std::make_unique<ColorAction>(ColorAction::Where::Renderer, to, alpha_only);
        a->renderer = Ref<MeshRenderer>(r);
        // Attached to the object where the renderer was found, which may be a child of `obj`, and
        // to the renderer, so the tween ends with either of them.
        return TweenEngine::Get().Create(&r->gameObject(), r, std::move(a), duration);
    }
    if (ColorTarget* c = FirstOnSelfOrActiveChildren<ColorTarget>(obj)) {
        // The Component side is needed for the reference, for the owning object and as the second
        // lifetime anchor.
        auto* comp = dynamic_cast<Component*>(c);
        auto a = std::make_unique<ColorAction>(ColorAction::Where::Target, to, alpha_only);
        a->target = Ref<Component>(comp);
        return TweenEngine::Get().Create(&comp->gameObject(), comp, std::move(a), duration);
    }
    log::Error(std::string(what) + ": " + obj.DebugName() +
               " has no MeshRenderer or colour component on it or its active children");
    // The empty handle is inactive, so options chained onto it have no effect.
    return {};
}

// Uses exactly the given renderer, without searching the children.
TweenHandle ColorOnRenderer(MeshRenderer& r, const Color& to, float duration, bool alpha_only) {
    auto a = std::make_unique<ColorAction>(ColorAction::Where::Renderer, to, alpha_only);
    a->renderer = Ref<MeshRenderer>(r);
    return TweenEngine::Get().Create(&r.gameObject(), &r, std::move(a), duration);
}

}  // namespace

namespace tween {

TweenHandle MoveTo(Transform& t, const Vec3& to, float d) {
    return OnTransform(t, std::make_unique<PositionAction>(to, false, -1), d);
}
TweenHandle LocalMoveTo(Transform& t, const Vec3& to, float d) {
    return OnTransform(t, std::make_unique<PositionAction>(to, true, -1), d);
}
// In the one-axis functions the value must sit in the component that the axis index names, because
// the action reads `to_[axis_]`.
TweenHandle MoveX(Transform& t, float to, float d) {
    return OnTransform(t, std::make_unique<PositionAction>(Vec3(to, 0, 0), false, 0), d);
}
TweenHandle MoveY(Transform& t, float to, float d) {
    return OnTransform(t, std::make_unique<PositionAction>(Vec3(0, to, 0), false, 1), d);
}
TweenHandle MoveZ(Transform& t, float to, float d) {
    return OnTransform(t, std::make_unique<PositionAction>(Vec3(0, 0, to), false, 2), d);
}
// `true` selects local space for both reading and writing, so the end value is relative to the
// parent.
TweenHandle LocalMoveX(Transform& t, float to, float d) {
    return OnTransform(t, std::make_unique<PositionAction>(Vec3(to, 0, 0), true, 0), d);
}
TweenHandle LocalMoveY(Transform& t, float to, float d) {
    return OnTransform(t, std::make_unique<PositionAction>(Vec3(0, to, 0), true, 1), d);
}
TweenHandle LocalMoveZ(Transform& t, float to, float d) {
    return OnTransform(t, std::make_unique<PositionAction>(Vec3(0, 0, to), true, 2), d);
}
TweenHandle RotateTo(Transform& t, const Vec3& euler, float d) {
    return OnTransform(t, std::make_unique<RotationAction>(euler, false), d);
}
TweenHandle LocalRotateTo(Transform& t, const Vec3& euler, float d) {
    return OnTransform(t, std::make_unique<RotationAction>(euler, true), d);
}
TweenHandle ScaleTo(Transform& t, const Vec3& to, float d) {
    return OnTransform(t, std::make_unique<ScaleAction>(to), d);
}
TweenHandle ScaleTo(Transform& t, float uniform, float d) { return ScaleTo(t, Vec3(uniform), d); }
TweenHandle LookAt(Transform& t, const Vec3& point, float d, const Vec3& up) {
    return OnTransform(t, std::make_unique<LookAtAction>(point, up), d);
}
TweenHandle ShakeScale(Transform& t, float d, float strength, int vibrato, float randomness, bool fade_out) {
    return ShakeScale(t, d, Vec3(strength), vibrato, randomness, fade_out);
}
TweenHandle ShakeScale(Transform& t, float d, const Vec3& strength, int vibrato, float randomness, bool fade_out) {
    // Used only for counting offsets: a negative, infinite or NaN duration becomes 0, which gives
    // the minimum of 2 segments. Create still receives `d` unchanged.
    float dur = std::isfinite(d) && d > 0 ? d : 0.f;
    return OnTransform(t, std::make_unique<ShakeScaleAction>(dur, strength, vibrato, randomness, fade_out), d);
}
TweenHandle FadeAlpha(GameObject& obj, float alpha, float d) {
    // Only alpha is taken from this colour; the zeros are never written.
    return ColorOnObject(obj, Color(0, 0, 0, alpha), d, true, "FadeAlpha");
}
TweenHandle FadeAlpha(MeshRenderer& r, float alpha, float d) { return ColorOnRenderer(r, Color(0, 0, 0, alpha), d, true); }
TweenHandle FadeAlpha(std::shared_ptr<Material> m, float alpha, float d, GameObject* owner) {
    if (!m) {
        log::Error("FadeAlpha: no material");
        return {};
    }
    auto a = std::make_unique<ColorAction>(ColorAction::Where::Material, Color(0, 0, 0, alpha), true);
    a->material = std::move(m);
    // With a null owner the tween runs until it completes or is killed. The action shares
    // ownership of the material, so the material stays alive while the action does.
    return TweenEngine::Get().Create(owner, nullptr, std::move(a), d);
}
// Writes alpha as well, so it competes with a fade on the same colour, and the tween created last
// wins.
TweenHandle ColorTo(GameObject& obj, const Color& to, float d) { return ColorOnObject(obj, to, d, false, "ColorTo"); }
TweenHandle ColorTo(MeshRenderer& r, const Color& to, float d) { return ColorOnRenderer(r, to, d, false); }
// `owner` only sets the lifetime and is not passed to the functions. Whatever they capture must
// stay valid as long as the tween can run.
TweenHandle Float(GameObject& owner, std::function<float()> get, std::function<void(float)> set, float to, float d) {
    return TweenEngine::Get().Create(&owner, nullptr, std::make_unique<FloatAction>(std::move(get), std::move(set), to),
                                     d);
}

}  // namespace tween
}  // namespace eng
