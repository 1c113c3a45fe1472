// GlitchControl: the roll against the chance, the dimming and its end, the
// glow read when a glitch began, and a material replaced on the renderer.
#include "minigames/workshop/glitch_control.h"

#include "platform/render/mesh_renderer.h"
#include "tests/workshop/workshop_fixture.h"

namespace {

class Glitch : public WorkshopScene {
protected:
    void Make(float chance) {
        Build(R"({"objects": [{"name": "Holo", "components": [
          {"type": "MeshRenderer", "mesh": "workshop/mod/scope", "material": "levels/modfit/hologram"},
          {"type": "GlitchControl", "glitchChance": )" + std::to_string(chance) + "}]}]}");
        gc = Get("Holo").GetComponent<GlitchControl>();
        mat = gc->material();
        ASSERT_TRUE(mat);
        glow = mat->GetFloat("_GlowIntensity");
    }
    GlitchControl* gc = nullptr;
    std::shared_ptr<eng::Material> mat;
    float glow = 0;
};

TEST_F(Glitch, ChanceZeroStillGlitchesOnARollOfExactlyZero) {
    dt = 0.01f;
    // roll, intensity, glow factor, duration
    eng::Random::QueueUnitValues({0.f, 1.f, 0.f, 1.f});
    Make(0.f);
    Frames(1);  // the first frame starts the loop and rolls
    EXPECT_EQ(gc->glitches(), 1);
    EXPECT_FLOAT_EQ(mat->GetFloat("_GlitchIntensity"), 0.1f);
    EXPECT_FLOAT_EQ(mat->GetFloat("_GlowIntensity"), glow * 0.14f);
    Frames(11);  // the glitch lasts 0.1 s
    EXPECT_EQ(mat->GetFloat("_GlitchIntensity"), 0.f);
    EXPECT_FLOAT_EQ(mat->GetFloat("_GlowIntensity"), glow);
    // A roll just above 0 does nothing.
    eng::Random::QueueUnitValues({1e-6f, 1e-6f, 1e-6f});
    Frames(30);
    EXPECT_EQ(gc->glitches(), 1);
}

TEST_F(Glitch, ChanceOneGlitchesAtEveryRoll) {
    dt = 0.01f;
    Make(1.f);
    int dimmed = 0;
    const int frames = 300;
    for (int i = 0; i < frames; ++i) {
        Frames(1);
        if (mat->GetFloat("_GlitchIntensity") > 0) {
            ++dimmed;
            EXPECT_GE(mat->GetFloat("_GlitchIntensity"), 0.07f);
            EXPECT_LE(mat->GetFloat("_GlitchIntensity"), 0.1f);
            EXPECT_GE(mat->GetFloat("_GlowIntensity"), glow * 0.14f - 1e-6f);
            EXPECT_LE(mat->GetFloat("_GlowIntensity"), glow * 0.44f + 1e-6f);
        }
    }
    // Each cycle: 0.05..0.1 s dimmed, then 0.1 s steady.
    EXPECT_GE(gc->glitches(), 3 / 0.2);
    EXPECT_LE(gc->glitches(), 3 / 0.15 + 1);
    const float share = static_cast<float>(dimmed) / frames;
    EXPECT_GT(share, 0.05f / 0.15f - 0.08f);
    EXPECT_LT(share, 0.1f / 0.2f + 0.08f);
}

TEST_F(Glitch, TheEndOfAGlitchPutsBackTheGlowReadWhenItBegan) {
    dt = 0.01f;
    eng::Random::QueueUnitValues({0.f, 0.5f, 0.5f, 1.f});
    Make(0.f);
    Frames(2);
    ASSERT_GT(mat->GetFloat("_GlitchIntensity"), 0.f);
    mat->SetFloat("_GlowIntensity", 0.8f);  // a slot's stay during the glitch
    Frames(10);
    EXPECT_EQ(mat->GetFloat("_GlitchIntensity"), 0.f);
    EXPECT_FLOAT_EQ(mat->GetFloat("_GlowIntensity"), glow);
}

TEST_F(Glitch, AfterTheRendererTakesAnotherMaterialTheKeptOneGoesOnGlitching) {
    dt = 0.01f;
    Make(1.f);
    Frames(3);
    auto real = eng::Assets::Get<eng::Material>("levels/modfit/mod-scope");
    Get("Holo").GetComponent<eng::MeshRenderer>()->SetSharedMaterial(real);
    const int before = gc->glitches();
    Frames(100);
    EXPECT_GT(gc->glitches(), before);
    EXPECT_EQ(Get("Holo").GetComponent<eng::MeshRenderer>()->drawMaterial(), real.get());
    EXPECT_FALSE(real->HasProperty("_GlitchIntensity"));  // the shown material is left alone
    // Deactivating the object ends the loop; re-activating does not start it again.
    Get("Holo").SetActive(false);
    Frames(1);
    Get("Holo").SetActive(true);
    const int stopped = gc->glitches();
    Frames(100);
    EXPECT_EQ(gc->glitches(), stopped);
}

}  // namespace
