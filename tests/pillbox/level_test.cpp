// The shipped pill-box level: its data, the geometry the fixed poses need,
// and the level played to its win by its bot through the joystick.
#include "pillbox_fixture.h"

#include "app/bots/bot_controls.h"
#include "app/bots/bot_runner.h"
#include "platform/input/input.h"
#include "frame/game_manager.h"
#include "frame/ui_manager.h"
#include "platform/data/asset_db.h"
#include "platform/render/camera.h"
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
    // Where every piece is, for failure messages.
    std::string Where() {
        std::string out;
        for (auto* flags : scene().FindObjectsOfType<BulletScript>()) {
            const eng::Vec3 p = flags->transform().position();
            char line[160];
            std::snprintf(line, sizeof line, "\n  %s%s at (%.2f, %.2f, %.2f) under %s", flags->gameObject().name().c_str(),
                          flags->isCounted ? " (counted)" : "", p.x, p.y, p.z,
                          flags->transform().parent() ? flags->transform().parent()->gameObject().name().c_str() : "-");
            out += line;
        }
        return out;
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
    // Seen by the level's camera (a portrait screen): the tray's ends and
    // outlets, and the active box from where it arrives up to its dock, lie
    // inside the screen, between the sign and the joystick.
    auto onScreen = [&](const eng::Vec3& world, const char* what) {
        const eng::Vec3 p = eng::Camera::main()->WorldToScreenPoint(world);
        const float w = static_cast<float>(eng::Screen::width()), h = static_cast<float>(eng::Screen::height());
        EXPECT_GT(p.z, 0) << what;
        EXPECT_TRUE(p.x > 0.03f * w && p.x < 0.97f * w) << what << " x " << p.x / w;
        EXPECT_TRUE(p.y > 0.18f * h && p.y < 0.7f * h) << what << " y " << p.y / h;
    };
    auto signOnScreen = [&] {
        const eng::Vec3 p = eng::Camera::main()->WorldToScreenPoint(Obj("TargetLine").transform().position());
        EXPECT_GT(p.y, 0.7f * eng::Screen::height());
        EXPECT_LT(p.y, 0.86f * eng::Screen::height()) << "under the level badge";
        EXPECT_NEAR(p.x, 0.5f * eng::Screen::width(), 2);
    };
    for (const char* part : {"EndWallL", "EndWallR", "RailBack", "RailFront"}) onScreen(Obj(part).transform().position(), part);
    signOnScreen();
    for (const Case& c : {Case{&BulletEvents::CorrectEventRtoL, "BulletBox1", "DockR", "DockL"},
                          Case{&BulletEvents::CorrectEventLtoR, "BulletBox2", "DockL", "DockR"}}) {
        (events().*c.tilt)();
        Seconds(1.6f);
        SCOPED_TRACE(c.box);
        for (const char* part : {"EndWallL", "EndWallR", "RailBack", "RailFront", c.dock})
            onScreen(Obj(part).transform().position(), part);
        onScreen(Obj(c.box).transform().position(), "arrival");
        signOnScreen();
        const eng::Vec3 dock = Obj(c.dock).transform().position();
        const eng::Vec3 box = Obj(c.box).transform().position();
        EXPECT_LT(dock.y, Obj(c.other).transform().position().y - 1.f) << c.box;
        EXPECT_NEAR(box.z, dock.z, 0.02f) << c.box;
        EXPECT_LT(box.y, dock.y - 0.5f) << c.box;
        EXPECT_LT(std::fabs(box.x - dock.x), 1.f) << c.box;
    }
}

// The bot's whole game at every frame time a phone may run (120 to 30 fps),
// three seeds each: every run ends in the win, the sequence reaching the
// show.
TEST_F(PillboxLevel, TheBotWinsAtEveryFrameTime) {
    for (float dt : {1.f / 120, 1.f / 90, 1.f / 60, 1.f / 45, 1.f / 40, 1.f / 30}) {
        for (uint64_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "frame time 1/" << std::lround(1 / dt) << " s, seed " << seed);
            TearDown();
            SetUp();
            eng::Random::Seed(seed);
            Load();
            BotRunner bot(false, seed);
            bool won = false;
            int maxCount = 0;
            for (int i = 0; i < static_cast<int>(90 / dt) && !won; ++i) {
                bot.BeforeFrame();
                rt->Frame(dt);
                won = bot.AfterFrame() == BotRunner::Outcome::Won;
                maxCount = std::max(maxCount, events().currentBulletCount);
            }
            ASSERT_TRUE(won) << "not won in 90 s: " << bot.error() << ", " << events().currentBulletCount
                             << " counted, eventCounter " << events().eventCounter << ", left "
                             << counter('L').insideBulletCount << " right " << counter('R').insideBulletCount
                             << Where();
            // A piece pushed in together with the tenth may still be counted
            // (the line turns red); the sequence goes on all the same.
            EXPECT_GE(maxCount, 10);
            EXPECT_EQ(events().eventCounter, 2);
        }
    }
}

// Left alone after the start tap, nothing reaches a compartment: the pieces
// lie still until the stick pushes them.
TEST_F(PillboxLevel, PiecesStayPutUntilPushed) {
    for (float dt : {1.f / 120, 1.f / 30}) {
        SCOPED_TRACE(dt);
        TearDown();
        SetUp();
        Load();
        std::vector<std::pair<eng::Transform*, eng::Vec3>> start;
        for (auto* flags : scene().FindObjectsOfType<BulletScript>())
            start.emplace_back(&flags->transform(), flags->transform().position());
        UIManager::Instance->StartButtonDo();
        for (int i = 0; i < static_cast<int>(20 / dt); ++i) rt->Frame(dt);
        EXPECT_EQ(events().currentBulletCount, 0);
        for (auto& [t, p] : start) EXPECT_LT(glm::length(t->position() - p), 0.1f) << t->gameObject().name();
    }
}

// The start tap is not a push: the tutorial stays (and the stick stays
// still) until the player first holds the joystick.
TEST_F(PillboxLevel, TheTutorialStaysUntilTheFirstPush) {
    Load();
    auto tap = [&](eng::Vec2 at, int hold) {
        eng::InputSystem::Get().SetPointer(true, at);
        Frames(hold);
        eng::InputSystem::Get().SetPointer(false, at);
        Frames(30);
    };
    auto start = StartButtonPoint(*UIManager::Instance);
    ASSERT_TRUE(start);
    const eng::Quat turn = Obj("Cubuk").transform().rotation();
    tap(*start, 3);
    ASSERT_FALSE(UIManager::Instance->ShowStartPanel());
    EXPECT_TRUE(events().Cubuk->GetComponent<CubukControlller>()->TutorialText.get()) << "gone at the start tap";
    EXPECT_GT(std::fabs(glm::dot(Obj("Cubuk").transform().rotation(), turn)), 1.f - 1e-6f) << "turned by the start tap";
    auto* steering = events().Cubuk->GetComponent<CubukControlller>();
    ASSERT_TRUE(steering->virtualStick);
    const eng::Vec2 joy = steering->virtualStick->GetComponent<eng::UIRect>()->screenRect().center();
    tap(joy, 3);
    EXPECT_FALSE(steering->TutorialText.get());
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
            // ... into the show's view.
            const eng::Vec3 p = eng::Camera::main()->WorldToScreenPoint(Obj(b).transform().position());
            EXPECT_TRUE(p.z > 0 && p.x > 0.1f * eng::Screen::width() && p.x < 0.9f * eng::Screen::width()) << b;
            // (between the win panel with its coin row at the bottom and the sign at the top,
            // clear of the joystick while the show plays)
            EXPECT_TRUE(p.y > 0.38f * eng::Screen::height() && p.y < 0.69f * eng::Screen::height()) << b;
        }
        std::printf("seed %llu: won in %d frames (%.1f s)\n", static_cast<unsigned long long>(seed), frames,
                    frames / 60.f);
    }
}

}  // namespace
