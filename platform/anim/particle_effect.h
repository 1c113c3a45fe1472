// Particle effects: a simple CPU simulation stepped at frame step 8, read by
// the renderer as a list of coloured, sized points (camera-facing quads).
//
//   { "type": "ParticleEffect", "preset": "confetti", "playOnAwake": true }
//
// A preset ("confetti", "sparkle", "smoke", "foam", "mist", "glow") sets every
// setting below; any setting written next to it in data wins, whatever the
// key order. Without a preset the defaults below hold.
//
// Play() emits `burst` particles at once and then `rate` per second for
// `duration` seconds (for ever while `loop`), up to `maxParticles` alive.
// Each particle leaves the object's position (within `shapeRadius`) along
// `direction` (local axes), turned by up to `spread` degrees, at `speed`;
// falls with `gravity` (units/s^2 down the world Y axis, negative rises);
// slows with `drag` (1/s); its size and colour go from start to end values
// over its `lifetime`. When the object or component stops being active the
// particles are cleared; with `playOnAwake` it plays again when it becomes
// active (also at creation).
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {

struct Particle {
    Vec3 position;  // world space (or the object's local space, see worldSpace)
    Vec3 velocity;  // units per second, same space
    float age = 0;
    float lifetime = 1;
    float size = 0.1f;  // world units across
    Color color;        // current colour, alpha included
    Color tint;         // the palette colour picked at birth (white without a palette)
    float life() const { return lifetime > 0 ? age / lifetime : 1.f; }  // 0 at birth, 1 at death
};

class ParticleEffect : public Component {
public:
    static constexpr const char* kRefTypeName = "ParticleEffect";

    // --- settings (data) ---
    std::string preset;            // name of the preset last applied ("" = none)
    bool playOnAwake = false;      // play at creation and whenever it becomes active again
    bool loop = false;             // emit until Stop
    float duration = 1.f;          // seconds of emission per Play (when not looping)
    float rate = 10.f;             // particles per second while emitting
    int burst = 0;                 // particles at Play
    int maxParticles = 1000;
    float lifetime = 1.f;          // seconds
    float lifetimeVariance = 0.f;  // 0..1: each lifetime is lifetime * (1 +- variance)
    float speed = 2.f;             // units per second at birth
    float speedVariance = 0.f;     // 0..1
    float spread = 25.f;           // cone half-angle in degrees (180 = every direction)
    Vec3 direction{0, 1, 0};       // local axes
    float shapeRadius = 0.f;       // births inside a sphere of this radius
    float gravity = 0.f;           // units/s^2 downwards (world -Y)
    float drag = 0.f;              // 1/s
    float startSize = 0.1f, endSize = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    std::vector<Color> palette;    // each particle's tint picked from here (multiplies the colour)
    bool additive = false;         // blend: additive (glows) or alpha
    bool worldSpace = true;        // false: particles move with the object (local positions)
    int seed = 0;                  // 0: a different sequence per effect; otherwise fixed

    // --- control ---
    void Play();
    // Ends emission; alive particles live out their lifetimes (or go at once with clear).
    void Stop(bool clear = false);
    void StopOp() { Stop(false); }
    void Clear() { particles_.clear(); }
    // Adds `count` particles now (also when not playing).
    void Emit(int count);
    bool isEmitting() const { return emitting_; }
    // Emitting or with particles alive.
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    int playCount() const { return play_count_; }

    // --- state for the renderer and tests (valid until the next step) ---
    const std::vector<Particle>& particles() const { return particles_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    // Sets every setting from a named preset, except those marked as set in
    // data (MarkSet). False (nothing changed) for an unknown name.
    bool ApplyPreset(const std::string& name);
    static const std::vector<std::string>& PresetNames();
    void MarkSet(const std::string& setting) { set_in_data_.insert(setting); }

    // Frame step 8: ages, moves and emits.
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Spawn();
    float Random01();
    std::mt19937 rng_;
    bool seeded_ = false;
    std::vector<Particle> particles_;
    std::set<std::string> set_in_data_;
    bool emitting_ = false;
    float emit_time_ = 0;
    float emit_carry_ = 0;
    int play_count_ = 0;
};

}  // namespace eng
