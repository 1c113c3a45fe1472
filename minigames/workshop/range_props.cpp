/*
 * Moves shots along their path and runs what they meet. A tracer casts a ray over each frame's
 * step, walks up from the collider it crosses to find a RangeTarget, and passes it the point and
 * normal. The target counts the hit, leaves its marks and, at its limit, tips over and schedules
 * its own return. The heat halo reads another renderer's material in LateUpdate, while timed
 * destruction and the weapon choice are settled in Awake.
 */
#include "minigames/workshop/range_props.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/services/random.h"

namespace {
constexpr float kPi = 3.14159265f;

// A unit vector within `degrees` of `dir` (uniform over the cone's cap).
eng::Vec3 Jitter(const eng::Vec3& dir, float degrees) {
    if (degrees <= 0) return dir;
    const float cosMax = std::cos(degrees * kPi / 180.f);
    // c is the cosine of the tilt. Drawing the cosine evenly, not the angle, keeps directions from
    // crowding the middle of the cap: for 60 degrees cosMax is 0.5, and a draw of 0.5 gives c =
    // 0.75, a tilt of about 41 degrees.
    const float c = 1.f - eng::Random::value() * (1.f - cosMax);
    const float s = std::sqrt(std::max(0.f, 1.f - c * c));
    const float a = eng::Random::value() * 2 * kPi;
    // The helper must not be parallel to dir, or the cross product is zero and cannot be
    // normalized, so near-vertical directions use the X axis.
    const eng::Vec3 helper = std::fabs(dir.y) < 0.9f ? eng::Vec3(0, 1, 0) : eng::Vec3(1, 0, 0);
    const eng::Vec3 u = glm::normalize(glm::cross(helper, dir));
    const eng::Vec3 v = glm::cross(dir, u);
    return glm::normalize(dir * c + (u * std::cos(a) + v * std::sin(a)) * s);
}

RangeTarget* TargetOf(eng::GameObject* go) {
    // The collider may belong to a child of the target, so the search climbs the parents and the
    // nearest RangeTarget wins.
    for (eng::Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (auto* rt = t->gameObject().GetComponent<RangeTarget>()) return rt;
    return nullptr;
}
}  // namespace

// --- ShotTracer ---

void ShotTracer::Awake() {
    const float speed = glm::length(velocity);
    // With almost no speed there is no direction to turn or face; velocity_ stays zero and the
    // shot stands still until its lifetime ends.
    if (speed > 1e-6f) {
        velocity_ = Jitter(velocity / speed, spread) * speed;
        transform().SetRotation(eng::LookRotation(velocity_ / speed));
    }
    eng::Destroy(gameObject(), lifetime);
}

void ShotTracer::Update() {
    // Keeps a shot that has already struck from moving or hitting again should another update
    // reach it.
    if (done_) return;
    const eng::Vec3 step = velocity_ * eng::Time::deltaTime();
    const float len = glm::length(step);
    if (len <= 0) return;
    const eng::Vec3 from = transform().position();
    eng::RaycastHit hit;
    // The ray is exactly as long as the step, so thin colliders are not jumped over: at 60 units
    // per second a 0.02 s frame covers 1.2 units.
    if (eng::Physics::Raycast(from, step / len, hit, len, mask)) {
        transform().SetPosition(hit.point);
        if (RangeTarget* target = TargetOf(hit.gameObject())) target->Hit(hit.point, hit.normal);
        done_ = true;
        eng::Destroy(gameObject());
        return;
    }
    transform().SetPosition(from + step);
}

// --- RangeTarget ---

eng::GameObject& RangeTarget::Pivot() const {
    eng::GameObject* p = pivot.get();
    return p ? *p : gameObject();
}

// Taken before any tipping, as this is the pose that Rise returns to.
void RangeTarget::Start() { rest_ = Pivot().transform().localRotation(); }

void RangeTarget::Hit(const eng::Vec3& point, const eng::Vec3& normal) {
    ++total_;
    if (impact) eng::Instantiate(*impact, point + normal * 0.01f, eng::LookRotation(normal));
    // A fallen target still counts in total_ and shows the impact, but takes no hole and no step
    // towards the next fall.
    if (down_) return;
    ++hits_;
    if (hole && maxHoles > 0) {
        if (eng::GameObject* h = eng::Instantiate(*hole, point + normal * 0.004f, eng::LookRotation(-normal))) {
            h->transform().SetParent(&transform(), true);
            holes_.push_back(*h);
            // The oldest holes go first: with maxHoles at 24, the 25th hole removes the first.
            while (holes_.size() > static_cast<size_t>(maxHoles)) {
                eng::Destroy(holes_.front());
                holes_.pop_front();
            }
        }
    }
    if (hitsToFall > 0 && hits_ >= hitsToFall) {
        down_ = true;
        ++falls_;
        eng::tween::LocalRotateTo(Pivot().transform(), fallEuler, fallTime).SetEase(eng::Ease::OutBounce);
        // The target may be destroyed during the delay, so the callback holds a Ref and checks it
        // instead of capturing this.
        eng::Ref<RangeTarget> self(*this);
        CallLater(riseDelay, [self] {
            if (RangeTarget* t = self.get()) t->Rise();
        });
    }
}

void RangeTarget::Rise() {
    for (auto& h : holes_) eng::Destroy(h);
    holes_.clear();
    hits_ = 0;
    // down_ is cleared only when the turn is complete, so hits on the way up cannot start a second
    // fall.
    eng::tween::LocalRotateTo(Pivot().transform(), eng::ToEuler(rest_), 0.4f).OnComplete([self = eng::Ref<RangeTarget>(*this)] {
        if (RangeTarget* t = self.get()) t->down_ = false;
    });
}

// --- HeatGlow ---

void HeatGlow::LateUpdate() {
    eng::MeshRenderer* own = GetComponent<eng::MeshRenderer>();
    const eng::MeshRenderer* src = source.get();
    if (!own) return;
    const eng::Material* m = src ? src->drawMaterial() : nullptr;
    // A missing source or material counts as cold, which hides the halo and the embers.
    const float heat = m ? std::clamp(m->GetColor("_EmissionColor").r, 0.f, 1.f) : 0.f;
    own->SetEnabled(heat > 0.02f);
    own->material().SetColor(color * heat);
    if (eng::GameObject* e = embers.get())
        if (e->activeSelf() != (heat > embersAt)) e->SetActive(heat > embersAt);
}

// --- TimedDestroy ---

void TimedDestroy::Awake() { eng::Destroy(gameObject(), seconds); }

// --- WeaponPicker ---

void WeaponPicker::Awake() {
    if (weapons.empty()) {
        eng::log::Error("WeaponPicker on '" + gameObject().name() + "': the weapons list is empty");
        return;
    }
    const int n = static_cast<int>(weapons.size());
    picked_ = pick >= 0 && pick < n ? pick : eng::Random::Range(0, n);
    // A negative pick asks for a random weapon without an error; only one past the end is logged,
    // such as 3 in a list of 3.
    if (pick >= n) eng::log::Error("WeaponPicker on '" + gameObject().name() + "': pick " + std::to_string(pick) +
                                   " is outside the " + std::to_string(n) + " weapons; one is drawn at random");
    for (int i = 0; i < n; ++i)
        if (eng::GameObject* w = weapons[i].get()) w->SetActive(i == picked_);
}
