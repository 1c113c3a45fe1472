// The firing range's props: what the shots do once fired.
//
//   ShotTracer   a shot: flies at its own world-space `velocity` (turned by
//                up to `spread` degrees at random when it is made), faces its
//                flight, and ends after `lifetime` seconds or at the first
//                collider its path crosses; a RangeTarget there is hit.
//   RangeTarget  something downrange that shots hit: every hit puts a hole
//                (template `hole`, kept on the target, at most `maxHoles`) and
//                an `impact` effect at the point; after `hitsToFall` hits
//                (0 = never) its `pivot` tips over to `fallEuler` and rises
//                again `riseDelay` seconds later with its holes cleared.
//   TimedDestroy destroys its object `seconds` after it is made (effects).
//   HeatGlow     an additive halo around a hot barrel: its own renderer's
//                colour is `color` x the red of the `source` renderer's
//                "_EmissionColor" (the barrel's heat), drawn only while warm;
//                `embers` (optional) shows while the heat is above `embersAt`.
//   WeaponPicker on a level root: keeps one of `weapons` active (`pick`, or
//                one at random when `pick` is -1) and deactivates the others
//                before any of them wakes.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "platform/core/builder.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"
#include "platform/core/object.h"
#include "platform/core/layers.h"
#include "platform/tween/tween.h"

namespace eng {
class GameObject;
class MeshRenderer;
}

class ShotTracer : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "ShotTracer";

    eng::Vec3 velocity{0, 0, 60};  // world units per second, world axes
    float spread = 0;              // degrees, half-angle of the random cone
    float lifetime = 0.6f;         // seconds
    uint32_t mask = eng::Layers::kDefaultRaycastMask;

    void Awake() override;
    void Update() override;

    const eng::Vec3& flightVelocity() const { return velocity_; }

private:
    eng::Vec3 velocity_{0, 0, 0};
    bool done_ = false;
};

class RangeTarget : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "RangeTarget";

    int hitsToFall = 0;                  // 0: never falls
    eng::Ref<eng::GameObject> pivot;     // what tips over (default: this object)
    eng::Vec3 fallEuler{-85, 0, 0};      // local Euler angles when down
    float fallTime = 0.3f;
    float riseDelay = 1.5f;              // seconds down before rising again
    std::shared_ptr<eng::Template> hole;    // decal, faces the shooter (-Z towards the hit)
    std::shared_ptr<eng::Template> impact;  // effect at the point, forward along the surface normal
    int maxHoles = 24;

    void Start() override;
    // A shot met this target at `point` on a surface facing `normal`.
    void Hit(const eng::Vec3& point, const eng::Vec3& normal);

    int hits() const { return hits_; }
    int totalHits() const { return total_; }
    int falls() const { return falls_; }
    bool down() const { return down_; }
    size_t holeCount() const { return holes_.size(); }

private:
    void Rise();
    eng::GameObject& Pivot() const;

    eng::Quat rest_{1, 0, 0, 0};
    int hits_ = 0;
    int total_ = 0;
    int falls_ = 0;
    bool down_ = false;
    std::deque<eng::Ref<eng::GameObject>> holes_;
};

class TimedDestroy : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "TimedDestroy";
    float seconds = 1;
    void Awake() override;
};

class HeatGlow : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "HeatGlow";
    eng::Ref<eng::MeshRenderer> source;
    eng::Color color{1, 0.35f, 0.1f, 1};
    eng::Ref<eng::GameObject> embers;
    float embersAt = 0.5f;
    void LateUpdate() override;
};

class WeaponPicker : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "WeaponPicker";
    std::vector<eng::Ref<eng::GameObject>> weapons;
    int pick = -1;  // index into weapons, or -1 for one at random

    void Awake() override;
    int picked() const { return picked_; }

private:
    int picked_ = -1;
};
