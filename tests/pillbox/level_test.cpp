// The shipped pill-box level: its data, the geometry the fixed poses need,
// and the level played to its win by its bot through the joystick.
#include "pillbox_fixture.h"

#include "app/bots/bot_runner.h"
#include "frame/game_manager.h"
#include "platform/data/asset_db.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "platform/anim/particle_effect.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace {

class PillboxLevel : public PillboxTest {
protected:
    // The main scene with only this level in its list (other levels' data is
    // not this test's business), played in test mode.
    void Load() {
        std::string err;
        auto doc = eng::data::ReadJson("scenes/main", err);
        ASSERT_TRUE(doc) << err;
        bool found = false;
        for (auto& o : (*doc)["objects"])
            for (auto& c : o["components"])
                if (c.value("type", "") == "LevelManager") {
                    c["levels"] = nlohmann::json::array({"levels/pillbox"});
                    c["testMode"] = true;
                    c["currentLevelIndex"] = 0;
                    found = true;
                }
        ASSERT_TRUE(found) << "the main scene has no LevelManager";
        Build(*doc);
        Frames(2);
    }
    std::vector<eng::GameObject*> Named(const std::string& name) {
        std::vector<eng::GameObject*> out;
        for (eng::GameObject* go : scene().objects())
            if (go->name() == name) out.push_back(go);
        return out;
    }
};

TEST_F(PillboxLevel, HoldsWhatTheSequenceNeeds) {
    Load();
    EXPECT_EQ(events().targetBulletCount, 10);
    EXPECT_EQ(Comp<eng::Text3D>("TargetLine").text, "Target :0/10");
    int pieces = 0;
    for (auto* flags : scene().FindObjectsOfType<BulletScript>()) {
        EXPECT_TRUE(flags->gameObject().CompareTag("bullets"));
        EXPECT_TRUE(flags->GetComponent<eng::Rigidbody>());
        ++pieces;
    }
    EXPECT_GE(pieces, 12);
    // Both outlets are plugged by solid boxes named "Avoider"; the blockers start off.
    ASSERT_EQ(Named("Avoider").size(), 2u);
    for (eng::GameObject* plug : Named("Avoider")) EXPECT_FALSE(plug->GetComponent<eng::BoxCollider>()->isTrigger);
    for (const char* b : {"KapakAvoiderL", "KapakAvoiderR"}) EXPECT_FALSE(Comp<eng::BoxCollider>(b).enabled());
    // Boxes: steering off, box 1 watches the right compartment, box 2 the left.
    EXPECT_FALSE(Comp<DrugBoxControler>("BulletBox1").enabled());
    EXPECT_FALSE(Comp<DrugBoxControler>("BulletBox2").enabled());
    EXPECT_EQ(Comp<TrueBulletCounter>("BulletBox1").pillCounter.get(), &counter('R'));
    EXPECT_EQ(Comp<TrueBulletCounter>("BulletBox2").pillCounter.get(), &counter('L'));
    auto& box1 = Obj("BulletBox1").transform();
    EXPECT_GE(box1.GetChild(0).childCount(), 2);
    for (const char* b : {"BulletBox1", "BulletBox2"})
        EXPECT_TRUE(Obj(b).transform().GetChild(1).gameObject().GetComponent<eng::ParticleEffect>());
    // Hints are off and fade through a renderer; the level's canvas sorts below the frame's.
    for (auto* hint : {events().PillboxGesture.get(), events().PillboxGesture2.get()}) {
        ASSERT_TRUE(hint);
        EXPECT_FALSE(hint->activeSelf());
        EXPECT_TRUE(hint->GetComponentInChildren<eng::MeshRenderer>(true));
    }
    EXPECT_LT(Comp<eng::Canvas>("CanvasGameplay").sortOrder, Comp<eng::Canvas>("Canvas").sortOrder);
    EXPECT_FALSE(log->Contains(eng::LogLevel::Warning, "BulletEvents"));
}

TEST_F(PillboxLevel, TheFixedPosesLandWhereTheLevelNeedsThem) {
    Load();
    auto& geo = Obj("Geometry").transform();
    // At rest the table is level and its long axis is world X.
    EXPECT_LT(std::fabs(std::fabs(glm::dot(geo.rotation(), eng::Quat(1, 0, 0, 0))) - 1.f), 1e-4f);
    // The stick's range reaches both mouths: each lid trigger's inner end is
    // inside it, its mouth end just past a stick pressed to the bound.
    for (char side : {'L', 'R'}) {
        auto& check = Obj(std::string("kapakAcmaCollider_") + side);
        const eng::Vec3 c = check.transform().position();
        const float half = check.GetComponent<eng::BoxCollider>()->size.x / 2;
        const float inner = side == 'R' ? c.x - half : c.x + half;
        const float mouth = side == 'R' ? c.x + half : c.x - half;
        EXPECT_TRUE(inner > kStickMinX && inner < kStickMaxX) << side;
        EXPECT_NEAR(mouth, side == 'R' ? kStickMaxX + 0.115f : kStickMinX - 0.115f, 0.01f) << side;
    }
    // Each tilt lowers the end of the box that comes, and each box arrives
    // below and inside of its docking point, at its depth.
    struct Case {
        void (BulletEvents::*tilt)();
        const char *box, *dock, *other;
    };
    for (const Case& c : {Case{&BulletEvents::CorrectEventRtoL, "BulletBox1", "DockR", "DockL"},
                          Case{&BulletEvents::CorrectEventLtoR, "BulletBox2", "DockL", "DockR"}}) {
        (events().*c.tilt)();
        Seconds(1.6f);
        const eng::Vec3 dock = Obj(c.dock).transform().position();
        const eng::Vec3 box = Obj(c.box).transform().position();
        EXPECT_LT(dock.y, Obj(c.other).transform().position().y - 1.f) << c.box;
        EXPECT_NEAR(box.z, dock.z, 0.02f) << c.box;
        EXPECT_LT(box.y, dock.y - 0.5f) << c.box;
        EXPECT_LT(std::fabs(box.x - dock.x), 1.f) << c.box;
    }
}

TEST_F(PillboxLevel, TheBotWinsThroughTheJoystickForEachSeed) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        TearDown();
        SetUp();
        eng::Random::Seed(seed);
        Load();
        BotRunner bot(false, seed);
        int frames = 0;
        for (int i = 0; i < 3600 && !frames; ++i) {
            bot.BeforeFrame();
            rt->Frame(1.f / 60.f);
            if (bot.AfterFrame() == BotRunner::Outcome::Won) frames = i + 1;
        }
        ASSERT_GT(frames, 0) << "not won: " << bot.error();
        EXPECT_EQ(bot.level(), "pillbox");
        EXPECT_EQ(events().eventCounter, 2);
        EXPECT_EQ(eng::Preferences::Get().GetInt("currentLevel", 0), 1);
        // The show carries the filled boxes up with their pieces in them.
        Seconds(2.f);
        for (const char* b : {"BulletBox1", "BulletBox2"}) {
            int inside = 0;
            for (auto* flags : Obj(b).GetComponentsInChildren<BulletScript>()) {
                (void)flags;
                ++inside;
            }
            EXPECT_GE(inside, 4) << b;
            EXPECT_GT(Obj(b).transform().position().y, Obj("Geometry").transform().position().y + 3.f) << b;
        }
        std::printf("seed %llu: won in %d frames (%.1f s)\n", static_cast<unsigned long long>(seed), frames,
                    frames / 60.f);
    }
}

}  // namespace
