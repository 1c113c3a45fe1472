/*
 * Simulates particles on the CPU and fills their settings from named presets. Play restarts the
 * emission clock and spawns the burst; each Simulate call then ages, moves and compacts the living
 * before it adds new ones. Burst, timed and manual emission all go through Emit, which enforces
 * the particle cap, and on to Spawn, which draws from the effect's own random generator. Enabling
 * registers the effect for stepping; disabling removes it and clears its particles.
 */
#include "platform/anim/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/anim_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace eng {

namespace {
// Shared by all effects with seed 0: each takes the next value when seeded, so their sequences
// depend on seeding order.
uint32_t g_next_seed = 0x5eed;
}

const std::vector<std::string>& ParticleEffect::PresetNames() {
    static const std::vector<std::string> names = {"confetti", "sparkle", "smoke", "foam", "mist", "glow"};
    return names;
}

bool ParticleEffect::ApplyPreset(const std::string& name) {
    if (std::find(PresetNames().begin(), PresetNames().end(), name) == PresetNames().end()) return false;
    preset = name;
    // Marks are tested at the moment of assignment, so MarkSet must run before ApplyPreset, with
    // exactly the names used here. An unmarked field is overwritten even if it was changed
    // earlier.
    auto set = [this](const char* setting, auto& field, auto value) {
        if (!set_in_data_.count(setting)) field = value;
    };
    // Shared starting point, then what each preset changes.
    set("loop", loop, false);
    set("duration", duration, 1.f);
    set("rate", rate, 0.f);
    set("burst", burst, 0);
    set("maxParticles", maxParticles, 1000);
    set("lifetimeVariance", lifetimeVariance, 0.2f);
    set("speedVariance", speedVariance, 0.2f);
    set("direction", direction, Vec3(0, 1, 0));
    set("shapeRadius", shapeRadius, 0.f);
    set("drag", drag, 0.f);
    set("palette", palette, std::vector<Color>{});
    set("additive", additive, false);
    set("worldSpace", worldSpace, true);
    // The block above also undoes an earlier preset, such as sparkle's looping. Lifetime, speed,
    // spread, gravity, sizes and colours aren't in it, so each branch must set them.
    if (name == "confetti") {
        set("burst", burst, 120);
        set("lifetime", lifetime, 3.f);
        set("speed", speed, 6.f);
        set("speedVariance", speedVariance, 0.4f);
        set("spread", spread, 40.f);
        set("gravity", gravity, 4.f);
        set("drag", drag, 0.8f);
        set("startSize", startSize, 0.08f);
        set("endSize", endSize, 0.08f);
        set("startColor", startColor, Color(1, 1, 1, 1));
        set("endColor", endColor, Color(1, 1, 1, 0));
        set("palette", palette,
            std::vector<Color>{{0.95f, 0.26f, 0.21f}, {1.f, 0.76f, 0.03f}, {0.3f, 0.69f, 0.31f},
                               {0.13f, 0.59f, 0.95f}, {0.61f, 0.15f, 0.69f}});
    } else if (name == "sparkle") {
        set("loop", loop, true);
        set("rate", rate, 30.f);
        set("burst", burst, 10);
        set("lifetime", lifetime, 0.6f);
        set("speed", speed, 1.5f);
        set("spread", spread, 180.f);
        set("shapeRadius", shapeRadius, 0.3f);
        set("gravity", gravity, 0.f);
        set("startSize", startSize, 0.06f);
        set("endSize", endSize, 0.f);
        set("startColor", startColor, Color(1, 0.95f, 0.7f, 1));
        set("endColor", endColor, Color(1, 0.85f, 0.4f, 0));
        set("additive", additive, true);
    } else if (name == "smoke") {
        set("duration", duration, 2.f);
        set("rate", rate, 15.f);
        set("lifetime", lifetime, 2.f);
        set("speed", speed, 0.6f);
        set("spread", spread, 20.f);
        set("shapeRadius", shapeRadius, 0.05f);
        set("gravity", gravity, -0.3f);
        set("drag", drag, 0.5f);
        set("startSize", startSize, 0.15f);
        set("endSize", endSize, 0.8f);
        set("startColor", startColor, Color(0.6f, 0.6f, 0.6f, 0.55f));
        set("endColor", endColor, Color(0.75f, 0.75f, 0.75f, 0));
    } else if (name == "foam") {
        set("loop", loop, true);
        set("rate", rate, 40.f);
        set("lifetime", lifetime, 1.f);
        set("speed", speed, 0.8f);
        set("spread", spread, 60.f);
        set("shapeRadius", shapeRadius, 0.1f);
        set("gravity", gravity, 1.f);
        set("startSize", startSize, 0.05f);
        set("endSize", endSize, 0.12f);
        set("startColor", startColor, Color(1, 1, 1, 0.9f));
        set("endColor", endColor, Color(0.95f, 0.97f, 1, 0));
    } else if (name == "mist") {
        set("loop", loop, true);
        set("rate", rate, 25.f);
        set("lifetime", lifetime, 1.2f);
        set("speed", speed, 2.5f);
        set("spread", spread, 15.f);
        set("direction", direction, Vec3(0, 0, 1));
        set("gravity", gravity, 0.2f);
        set("drag", drag, 1.f);
        set("startSize", startSize, 0.05f);
        set("endSize", endSize, 0.35f);
        set("startColor", startColor, Color(0.85f, 0.92f, 1, 0.5f));
        set("endColor", endColor, Color(0.85f, 0.92f, 1, 0));
    } else if (name == "glow") {
        set("rate", rate, 10.f);
        set("burst", burst, 20);
        set("duration", duration, 1.5f);
        set("lifetime", lifetime, 1.f);
        set("speed", speed, 0.5f);
        set("spread", spread, 180.f);
        set("shapeRadius", shapeRadius, 0.2f);
        set("gravity", gravity, -0.2f);
        set("startSize", startSize, 0.3f);
        set("endSize", endSize, 0.f);
        set("startColor", startColor, Color(1, 0.85f, 0.35f, 1));
        set("endColor", endColor, Color(1, 0.6f, 0.1f, 0));
        set("additive", additive, true);
    }
    return true;
}

void ParticleEffect::Awake() {
    // Random01 may have seeded already if particles were emitted before Awake; seeding again would
    // restart the sequence.
    if (!seeded_) {
        rng_.seed(seed != 0 ? static_cast<uint32_t>(seed) : g_next_seed++);
        seeded_ = true;
    }
}

void ParticleEffect::OnEnable() {
    detail::TrackParticles(*this, true);
    if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
    detail::TrackParticles(*this, false);
    Stop(true);
}

float ParticleEffect::Random01() {
    if (!seeded_) Awake();
    return std::uniform_real_distribution<float>(0.f, 1.f)(rng_);
}

void ParticleEffect::Play() {
    ++play_count_;
    emitting_ = true;
    // Restarts the clock and drops any fraction owed, but particles still alive stay and count
    // towards the cap.
    emit_time_ = 0;
    emit_carry_ = 0;
    Emit(burst);
}

void ParticleEffect::Stop(bool clear) {
    emitting_ = false;
    if (clear) particles_.clear();
}

void ParticleEffect::Emit(int count) {
    // Births over the cap are dropped, not queued: with 950 alive and a cap of 1000, a burst of
    // 120 adds 50. A negative cap acts as 0.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < std::max(0, maxParticles); ++i) Spawn();
}

void ParticleEffect::Spawn() {
    auto vary = [this](float base, float variance) {
        float v = Clamp01(variance);
        // Base 3 with variance 0.2 gives 2.4 to 3.6. Clamping the variance to 1 keeps the factor
        // from going negative.
        return base * (1.f + (Random01() * 2.f - 1.f) * v);
    };
    Particle p;
    // Direction: a random turn of up to `spread` degrees away from `direction`,
    // uniform over the cone's cap.
    Vec3 axis = glm::length(direction) > 1e-6f ? glm::normalize(direction) : Vec3(0, 1, 0);
    float max_angle = glm::radians(Clamp(spread, 0.f, 180.f));
    // Equal steps in cosine cover equal areas of the cap, while a uniform angle would crowd the
    // axis. A spread of 60 draws cos_a between 0.5 and 1.
    float cos_a = 1.f - Random01() * (1.f - std::cos(max_angle));
    float sin_a = std::sqrt(std::max(0.f, 1.f - cos_a * cos_a));
    float phi = Random01() * 6.2831853f;
    // A cross product with a nearly parallel vector is too short to normalize, so a steep axis
    // uses X instead of Y.
    Vec3 ortho = std::fabs(axis.y) < 0.99f ? glm::normalize(glm::cross(axis, Vec3(0, 1, 0)))
                                           : glm::normalize(glm::cross(axis, Vec3(1, 0, 0)));
    Vec3 ortho2 = glm::cross(axis, ortho);
    Vec3 dir = axis * cos_a + (ortho * std::cos(phi) + ortho2 * std::sin(phi)) * sin_a;
    Vec3 offset{0};
    if (shapeRadius > 0) {
        // Points are drawn in a cube and kept if inside the unit ball, about 52% of tries. After
        // 16 misses the offset stays zero, which bounds the loop.
        for (int tries = 0; tries < 16; ++tries) {
            Vec3 v{Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1};
            if (glm::dot(v, v) <= 1.f) {
                offset = v * shapeRadius;
                break;
            }
        }
    }
    Vec3 vel = dir * vary(speed, speedVariance);
    if (worldSpace) {
        const Transform& t = transform();
        Quat q = t.rotation();
        p.position = t.position() + q * offset;
        p.velocity = q * vel;
    } else {
        p.position = offset;
        p.velocity = vel;
    }
    p.lifetime = std::max(0.01f, vary(lifetime, lifetimeVariance));
    // The min() guards against the product rounding up to palette.size(), one past the end.
    p.tint = palette.empty() ? Color::White() : palette[std::min(palette.size() - 1, static_cast<size_t>(Random01() * palette.size()))];
    p.size = startSize;
    p.color = startColor * p.tint;
    particles_.push_back(p);
}

void ParticleEffect::Simulate(float dt) {
    if (!(dt > 0)) return;
    // Age and move.
    Vec3 g{0, -gravity, 0};
    // Local particles need world down in the object's axes: with the object turned 90 degrees
    // about Z, gravity 4 becomes (-4, 0, 0).
    if (!worldSpace) g = glm::inverse(transform().rotation()) * g;
    // Exponential decay makes damping independent of the step: two steps of 0.05 s multiply to the
    // same factor as one of 0.1 s.
    float damp = drag > 0 ? std::exp(-drag * dt) : 1.f;
    // Survivors are copied down over the dead in one pass. w never passes i, so no unread particle
    // is overwritten, and order is kept.
    size_t w = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + g * dt) * damp;
        p.position += p.velocity * dt;
        float f = p.life();
        p.size = startSize * (1.f - f) + endSize * f;
        Color c{startColor.r * (1 - f) + endColor.r * f, startColor.g * (1 - f) + endColor.g * f,
                startColor.b * (1 - f) + endColor.b * f, startColor.a * (1 - f) + endColor.a * f};
        p.color = c * p.tint;
        particles_[w++] = p;
    }
    // Must come before emission, so that the dead no longer count against the cap.
    particles_.resize(w);
    // Emit.
    if (!emitting_) return;
    // The last step emits only for the time left: at 0.95 of a 1 s duration, dt 0.1 counts as
    // 0.05.
    float span = dt;
    if (!loop) {
        span = std::min(dt, std::max(0.f, duration - emit_time_));
    }
    emit_time_ += dt;
    emit_carry_ += std::max(0.f, rate) * span;
    // The fraction is carried over: 15/s at 0.1 s gives 1.5, so 1 is emitted and 0.5 kept, and the
    // next step emits 2. The small bias can leave the carry slightly below zero, which evens out
    // later.
    int n = static_cast<int>(emit_carry_ + 1e-4f);  // 20/s * 0.1 s is 2, also after float sums
    emit_carry_ -= static_cast<float>(n);
    Emit(n);
    if (!loop && emit_time_ >= duration) emitting_ = false;
}

}  // namespace eng
