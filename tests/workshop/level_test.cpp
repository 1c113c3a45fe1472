// The shipped workshop levels: their data (what the components need of the
// scene) and their bots playing them through the real input path, headless,
// at 30, 60 and 120 frames per second.
#include <gtest/gtest.h>

#include "app/bots/bot_runner.h"
#include "app/game_modules.h"
#include "frame/game_manager.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "minigames/workshop/mod_fitting.h"
#include "minigames/workshop/range_props.h"
#include "minigames/workshop/weapon_control.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"

namespace {

// Loads the main scene with one named workshop level selected, then either lets a bot play it to
// an outcome or inspects the objects the scene holds. SetUp clears process-wide state before each
// test, Load picks the level through a callback, and Play alternates bot input and frames until a
// win, a loss or a time limit. The bot tests check the outcome and, for the firing range, its
// duration; the data test checks counts, tags, heights and camera depths that a win depends on.
class WorkshopLevel : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Preferences::Open("");
        eng::Clock::Reset();
        eng::InputSystem::Get().Reset();
        eng::Screen::SetSize(1080, 1920);
        RegisterGameModules();
        eng::data::Install();
        // These two are class-wide and outlive a scene, so a press made in an earlier test would
        // otherwise still decide which part the slots accept.
        WeaponModControl::_tag.reset();
        WeaponModControl::_gameObject.reset();
    }
    void TearDown() override { eng::Preferences::Close(); }

    // Loads the main scene playing `name` in test mode.
    void Load(eng::Runtime& rt, const std::string& name) {
        // Set before LoadScene so that the level is chosen as part of loading. The name is
        // captured by value because the runtime keeps the callback after Load has returned.
        rt.onSceneLoaded = [name](eng::Scene& scene) {
            auto* lm = scene.FindObjectOfType<LevelManager>();
            ASSERT_TRUE(lm);
            // Empty entries are skipped and the first match ends the search; running off the end
            // of the list fails the test by name.
            for (size_t i = 0; i < lm->levels.size(); ++i)
                if (lm->levels[i] && lm->levels[i]->shortName() == name) {
                    lm->testMode = true;
                    lm->currentLevelIndex = static_cast<int>(i);
                    return;
                }
            FAIL() << name << " is not in the shipped level list";
        };
        std::string err;
        ASSERT_TRUE(rt.LoadScene("scenes/main", err)) << err;
    }

    // Seeds both the game and the bot, so a run can be repeated. Writes the number of frames
    // played, and returns Playing if the limit passes without an outcome, which the callers then
    // report as a mismatch.
    BotRunner::Outcome Play(const std::string& name, float fps, bool lose, uint64_t seed, int* frames) {
        eng::Random::Seed(seed);
        eng::Runtime rt;
        Load(rt, name);
        BotRunner bot(lose, seed);
        // 25 s of game time, 750 frames at 30 fps or 3000 at 120, leaves room for the 15 s loss
        // and the win at about 11.5 s.
        const int limit = static_cast<int>(25 * fps);
        for (int i = 0; i < limit; ++i) {
            // The bot's input has to be in place before the frame that reads it, and the outcome
            // is asked for only once that frame has run.
            bot.BeforeFrame();
            rt.Frame(1.f / fps);
            const auto out = bot.AfterFrame();
            if (out != BotRunner::Outcome::Playing) {
                *frames = i + 1;
                EXPECT_EQ(bot.level(), name) << bot.error();
                return out;
            }
        }
        *frames = limit;
        return BotRunner::Outcome::Playing;
    }
};

TEST_F(WorkshopLevel, BotsWinBothLevelsAtThirtySixtyAndOneHundredTwentyFps) {
    for (const char* name : {"firingrange", "modfit"})
        for (float fps : {30.f, 60.f, 120.f}) {
            int frames = 0;
            EXPECT_EQ(Play(name, fps, false, 1, &frames), BotRunner::Outcome::Won) << name << " at " << fps;
            // Only this level has a fixed length: 1 / 0.09 is about 11.1 s, so the run must end
            // between 11.0 and 12.0 s at each rate.
            if (std::string(name) == "firingrange") {  // a full bar takes 1 / 0.09 s of holding, after the start tap
                EXPECT_NEAR(frames / fps, 11.1f + 0.4f, 0.5f) << fps;
            }
        }
}

TEST_F(WorkshopLevel, TheFiringRangeIsLostByNotTouchingForFifteenSeconds) {
    int frames = 0;
    EXPECT_EQ(Play("firingrange", 60, true, 2, &frames), BotRunner::Outcome::Lost);
    EXPECT_NEAR(frames / 60.f, 15.f, 0.05f);
}

TEST_F(WorkshopLevel, SceneDataMeetsWhatTheComponentsNeed) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        eng::Random::Seed(seed);
        eng::Runtime rt;
        Load(rt, "firingrange");
        rt.Frame(1.f / 60);
        auto& scene = rt.scene();
        // One weapon, one active "Barrel", its shot template and a hint while the index is at most 7.
        ASSERT_EQ(scene.FindObjectsOfType<WeaponControl>().size(), 1u);
        int barrels = 0;
        // Inactive barrels don't count, so the scene may hold others as long as one is active.
        for (auto* go : scene.objects())
            if (go->activeInHierarchy() && go->tag() == "Barrel") ++barrels;
        EXPECT_EQ(barrels, 1);
        auto* wc = scene.FindObjectOfType<WeaponControl>();
        EXPECT_TRUE(wc->bullet);
        EXPECT_TRUE(wc->barrelObject());
        EXPECT_LE(LevelManager::Instance->currentLevelIndex, WeaponControl::kLastLevelWithHint);
        EXPECT_TRUE(wc->tutorial);
        EXPECT_GE(scene.FindObjectsOfType<RangeTarget>().size(), 3u);
    }
    eng::Runtime rt;
    Load(rt, "modfit");
    rt.Frame(1.f / 60);
    auto& scene = rt.scene();
    auto* gp = scene.FindObjectOfType<GamePlay>();
    ASSERT_TRUE(gp && gp->_weaponSO);
    auto slots = scene.FindObjectsOfType<MatchControl>();
    auto parts = scene.FindObjectsOfType<WeaponModControl>();
    EXPECT_GE(gp->_weaponSO->stage, 3);
    // Each fit adds one to the count and uses up its slot, so fewer slots or parts than the stage
    // would leave the level impossible to win.
    EXPECT_GE(static_cast<int>(slots.size()), gp->_weaponSO->stage);
    EXPECT_GE(static_cast<int>(parts.size()), gp->_weaponSO->stage);
    const eng::Camera* cam = eng::Camera::main();
    // A drag keeps the part's camera depth, so slots and parts have to share one depth to meet.
    const float depth = cam->WorldToScreenPoint(parts[0]->transform().position()).z;
    for (auto* s : slots) {
        const eng::Vec3 p = s->transform().position();
        // Drags are held between heights 0.2 and 1.0, and a fit needs the part close to the slot's
        // height, so a slot has to lie within that range.
        EXPECT_GE(p.y, 0.2f) << s->gameObject().name();
        EXPECT_LE(p.y, 1.0f) << s->gameObject().name();
        EXPECT_NEAR(cam->WorldToScreenPoint(p).z, depth, 0.01f) << "same camera depth: " << s->gameObject().name();
        int matching = 0;
        // Each comparison adds 0 or 1, so the sum is the number of parts that carry this slot's
        // tag.
        for (auto* part : parts) matching += part->gameObject().tag() == s->gameObject().tag();
        EXPECT_EQ(matching, 1) << s->gameObject().name();
    }
    // Nothing rests in a slot's trigger at the start: untouched, no slot turns red.
    for (int i = 0; i < 30; ++i) rt.Frame(1.f / 60);
    for (auto* s : slots) {
        const auto* mr = s->GetComponent<eng::MeshRenderer>();
        ASSERT_TRUE(mr && mr->sharedMaterial());
        EXPECT_EQ(mr->drawMaterial()->color(), mr->sharedMaterial()->color()) << s->gameObject().name();
    }
    // The frame camera may have glided since (the level's opening view): compare at its pose now.
    const float depth_now = cam->WorldToScreenPoint(slots[0]->transform().position()).z;
    for (auto* part : parts) {
        const eng::Vec3 p = part->start();
        EXPECT_GE(p.y, 0.2f) << part->gameObject().name();
        EXPECT_LE(p.y, 1.0f) << part->gameObject().name();
        EXPECT_NEAR(cam->WorldToScreenPoint(p).z, depth_now, 0.01f) << part->gameObject().name();
    }
}

}  // namespace
