// Particle effects: bursts, emission over a duration, lifetimes, gravity,
// size and colour over life, play on activation, presets from data.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/runtime_fixture.h"
#include "platform/anim/particle_effect.h"
#include "platform/core/builder.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/runtime/runtime.h"

using namespace eng;
using nlohmann::json;

namespace {

// The checks count time in frames of 0.1 s, the step that makes five frames 0.5 s, so a change to
// the fixture's step shifts the expected counts below.
class ParticleTest : public RuntimeTest {
protected:
    // Adds the effect to a new object in the runtime's scene; tests set its fields after this
    // returns and then start it by hand with Play or Emit.
    ParticleEffect& Make(const char* name = "Fx") {
        return rt->scene().CreateObject(name).AddComponent<ParticleEffect>();
    }
};

}  // namespace

TEST_F(ParticleTest, BurstThenEmissionForItsDurationThenParticlesDie) {
    ParticleEffect& fx = Make();
    fx.burst = 5;
    fx.rate = 20;
    fx.duration = 0.5f;
    fx.lifetime = 1.f;
    EXPECT_EQ(fx.particleCount(), 0);
    fx.Play();
    // The burst is out as soon as Play returns, before a frame has run.
    EXPECT_EQ(fx.particleCount(), 5);
    EXPECT_TRUE(fx.isEmitting());
    Frames(5);  // 0.5 s at 20/s
    // 5 from the burst plus 20 * 0.5 = 10 from the rate.
    EXPECT_EQ(fx.particleCount(), 15);
    EXPECT_FALSE(fx.isEmitting());
    Frames(2);
    // At 0.7 s emission is over and the oldest particle is still under its 1 s lifetime, so the
    // count holds.
    EXPECT_EQ(fx.particleCount(), 15);
    Frames(4);  // the burst and the first ones are older than 1 s now
    EXPECT_LT(fx.particleCount(), 15);
    Frames(10);
    // At 2.1 s even particles born at the 0.5 s cutoff have passed 1.5 s; with none left and
    // emission over, the effect stops counting as playing.
    EXPECT_EQ(fx.particleCount(), 0);
    EXPECT_FALSE(fx.isPlaying());
}

TEST_F(ParticleTest, MotionSizeAndColourOverLife) {
    ParticleEffect& fx = Make();
    fx.transform().SetPosition({0, 2, 0});
    fx.speed = 1;
    fx.spread = 0;  // straight up
    fx.gravity = 10;
    fx.lifetime = 1;
    fx.startSize = 0.2f;
    fx.endSize = 0.f;
    fx.startColor = Color(1, 0, 0, 1);
    fx.endColor = Color(0, 0, 1, 0);
    // Emit adds a particle without Play, so the motion is checked on exactly one.
    fx.Emit(1);
    const Particle& p0 = fx.particles()[0];
    EXPECT_EQ(p0.position, Vec3(0, 2, 0));
    EXPECT_NEAR(p0.velocity.y, 1.f, 1e-6f);
    Frames(5);  // half its life
    const Particle& p = fx.particles()[0];
    EXPECT_NEAR(p.size, 0.1f, 1e-5f);
    EXPECT_NEAR(p.color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-5f);
    // A positive gravity acts downwards: 1 - 10 * 0.5 gives about -4 after half a second, and the
    // loose bound leaves room for the integration step.
    EXPECT_LT(p.velocity.y, -3.f) << "gravity pulls it down";
    EXPECT_LT(p.position.y, 2.f);
    EXPECT_NEAR(p.position.x, 0.f, 1e-5f);
}

TEST_F(ParticleTest, LoopingStopAndClear) {
    ParticleEffect& fx = Make();
    fx.loop = true;
    fx.rate = 10;
    fx.lifetime = 5;
    fx.maxParticles = 25;
    fx.Play();
    Frames(20);
    EXPECT_TRUE(fx.isEmitting());
    EXPECT_EQ(fx.particleCount(), 20);
    Frames(20);
    // 40 would have been emitted after 4 s, and none has reached its 5 s lifetime, so only
    // maxParticles holds the count at 25.
    EXPECT_EQ(fx.particleCount(), 25) << "capped";
    fx.Stop();
    EXPECT_FALSE(fx.isEmitting());
    EXPECT_TRUE(fx.isPlaying()) << "alive particles live out their lifetimes";
    // Passing true also removes the living particles at once, where the plain Stop above only
    // ended emission.
    fx.Stop(true);
    EXPECT_EQ(fx.particleCount(), 0);
}

TEST_F(ParticleTest, PlaysWhenActivatedAndClearsWhenDeactivated) {
    GameObject& smoke = rt->scene().CreateObject("Smoke");
    // Deactivated before the component is added, so playOnAwake and burst are set by the time the
    // object first becomes active.
    smoke.SetActive(false);
    ParticleEffect& fx = smoke.AddComponent<ParticleEffect>();
    fx.playOnAwake = true;
    fx.burst = 3;
    Frames(2);
    EXPECT_EQ(fx.playCount(), 0);
    smoke.SetActive(true);
    // Checked with no frame in between: activation itself starts the effect and fires the burst.
    EXPECT_EQ(fx.playCount(), 1);
    EXPECT_EQ(fx.particleCount(), 3);
    smoke.SetActive(false);
    EXPECT_EQ(fx.particleCount(), 0);
    Frames(2);
    smoke.SetActive(true);
    // The play count survives deactivation, and each activation plays afresh.
    EXPECT_EQ(fx.playCount(), 2);

    // Without playOnAwake nothing plays until asked.
    ParticleEffect& glow = Make("Glow");
    glow.burst = 4;
    Frames(3);
    EXPECT_EQ(glow.particleCount(), 0);
    glow.Play();
    EXPECT_EQ(glow.particleCount(), 4);
}

TEST_F(ParticleTest, PresetsFromDataWithOverridesInAnyKeyOrder) {
    // nlohmann::json keeps object keys sorted, so "additive" and "burst" are visited before
    // "preset" and "rate" after it, whatever the text order; overrides on both sides must survive
    // the preset.
    json doc = json::parse(R"({"objects": [
        {"name": "A", "components": [{"type": "ParticleEffect", "burst": 7, "preset": "confetti", "additive": true}]},
        {"name": "B", "components": [{"type": "ParticleEffect", "preset": "sparkle", "rate": 3}]},
        {"name": "C", "components": [{"type": "ParticleEffect", "preset": "smoke"}]}]})");
    BuildResult r = BuildObjects(rt->scene(), doc, "fx.json");
    ASSERT_TRUE(r.ok()) << r.Message();
    auto* a = r.roots[0]->GetComponent<ParticleEffect>();
    auto* b = r.roots[1]->GetComponent<ParticleEffect>();
    auto* c = r.roots[2]->GetComponent<ParticleEffect>();
    EXPECT_EQ(a->preset, "confetti");
    EXPECT_EQ(a->burst, 7);
    EXPECT_TRUE(a->additive);
    EXPECT_FALSE(a->palette.empty());
    EXPECT_EQ(b->rate, 3.f);
    // B's data names neither loop nor additive, so both values come from the preset.
    EXPECT_TRUE(b->loop);
    EXPECT_TRUE(b->additive);
    EXPECT_FALSE(c->additive);
    a->Play();
    EXPECT_EQ(a->particleCount(), 7);
    // Requires a confetti palette without pure white, since a particle given that colour would
    // fail here.
    for (const Particle& p : a->particles()) EXPECT_NE(p.tint, Color::White()) << "tinted from the palette";

    // Each listed preset must apply by name and have living particles 0.3 s after Play, so a new
    // preset is covered without editing this loop.
    for (const std::string& name : ParticleEffect::PresetNames()) {
        ParticleEffect& fx = Make();
        ASSERT_TRUE(fx.ApplyPreset(name));
        fx.Play();
        Frames(3);
        EXPECT_GT(fx.particleCount(), 0) << name;
    }

    json bad = json::parse(R"({"objects": [{"name": "X", "components": [{"type": "ParticleEffect", "preset": "fireworks"}]}]})");
    BuildResult br = BuildObjects(rt->scene(), bad, "fx.json");
    ASSERT_FALSE(br.ok());
    // The match ends at the first listed name, so presets may be added after confetti but not
    // ahead of it.
    EXPECT_NE(br.Message().find("unknown preset 'fireworks' (one of: confetti"), std::string::npos) << br.Message();
}
