// The shipped gun-cleaning level, played by its bot through the joystick:
// it is won, the weapon ends up mostly wearing the skin that was stored, and
// the stored skin reads back after a reload and after a restart.
#include <gtest/gtest.h>

#include "app/game_modules.h"
#include "app/bots/bot_runner.h"
#include "frame/game_manager.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "minigames/guncleaning/skin_making_game_controller.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/paint/paintable_texture.h"
#include "platform/paint/texel_stats.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "tests/support/temp_dir.h"
#include "weapons/looks.h"
#include "weapons/stored_skin.h"

namespace {

struct Played {
    bool won = false;
    int frames = 0;
    std::string skinId;
    float skinShare = 0, cleanShare = 0, dirtyShare = 0;
};

class GunCleaningLevel : public ::testing::Test {
protected:
    void SetUp() override {
        eng::SetUserDataDir(dir.path.string());
        eng::Preferences::Open(dir.path);
        eng::Clock::Reset();
        eng::InputSystem::Get().Reset();
        eng::Screen::SetSize(1080, 1920);
        RegisterGameModules();
        eng::data::Install();
    }
    void TearDown() override { eng::Preferences::Close(); }

    // Loads the main scene with the gun-cleaning level in test mode.
    void Load(eng::Runtime& rt) {
        rt.onSceneLoaded = [](eng::Scene& scene) {
            auto* lm = scene.FindObjectOfType<LevelManager>();
            ASSERT_TRUE(lm);
            std::string err;
            auto level = eng::Assets::Get<Level>("levels/guncleaning", &err);
            ASSERT_TRUE(level) << err;
            lm->testMode = true;
            lm->levels.push_back(level);
            lm->currentLevelIndex = static_cast<int>(lm->levels.size()) - 1;
        };
        std::string err;
        ASSERT_TRUE(rt.LoadScene("scenes/main", err)) << err;
    }

    Played Play(uint64_t seed) {
        eng::Random::Seed(seed);
        eng::Runtime rt;
        Load(rt);
        BotRunner bot(false, seed);
        Played p;
        for (int i = 0; i < 600; ++i) {
            bot.BeforeFrame();
            rt.Frame(1.f / 60.f);
            if (bot.AfterFrame() == BotRunner::Outcome::Won) {
                p.won = true;
                p.frames = i + 1;
                break;
            }
        }
        EXPECT_EQ(bot.level(), "guncleaning") << bot.error();
        auto* smc = rt.scene().FindObjectOfType<SkinMakingGameController>();
        auto* paintable = rt.scene().FindObjectOfType<eng::PaintableTexture>();
        if (smc && paintable && smc->skin()) {
            p.skinId = eng::Assets::IdOf(smc->skin().get());
            p.skinShare = eng::ShareNearTexture(*paintable, *smc->skin(), eng::Color::White(), 0.1f);
            p.cleanShare = eng::ShareNearTexture(
                *paintable, *eng::Assets::Get<eng::Texture2D>(weapons::kCleanLookId), eng::Color::White(), 0.1f);
        }
        return p;
    }

    TempDir dir;
};

TEST_F(GunCleaningLevel, BotWinsThroughTheJoystickAndTheSkinIsStored) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        Played p = Play(seed);
        ASSERT_TRUE(p.won) << "seed " << seed;
        EXPECT_TRUE(weapons::IsSkinId(p.skinId)) << p.skinId;
        // The weapon wears the skin nearly everywhere; little of the clean look is left.
        EXPECT_GT(p.skinShare, 0.85f) << "seed " << seed << " frames " << p.frames;
        std::printf("seed %llu: won in %d frames, skin %s on %.1f%% of the weapon (clean look %.1f%%)\n",
                    static_cast<unsigned long long>(seed), p.frames, p.skinId.c_str(), 100 * p.skinShare,
                    100 * p.cleanShare);
        // The stored record names that skin, compactly, and resolves to it.
        const std::string stored = eng::Preferences::Get().GetString(weapons::kWeaponTextureKey);
        EXPECT_EQ(stored, "{\"mainTexture\":\"" + p.skinId + "\"}");
        auto tex = weapons::LoadStoredSkin();
        ASSERT_TRUE(tex);
        EXPECT_EQ(eng::Assets::IdOf(tex.get()), p.skinId);
    }
}

TEST_F(GunCleaningLevel, StoredSkinSurvivesAReloadAndARestart) {
    Played p = Play(7);
    ASSERT_TRUE(p.won);
    {
        // The next level's scene: a reload of the main scene reads the same skin.
        eng::Runtime rt;
        std::string err;
        ASSERT_TRUE(rt.LoadScene("scenes/main", err)) << err;
        auto tex = weapons::LoadStoredSkin();
        ASSERT_TRUE(tex);
        EXPECT_EQ(eng::Assets::IdOf(tex.get()), p.skinId);
    }
    // A restart: the store is opened afresh and the catalogue forgets every
    // texture it made; the id still names the same pixels.
    auto before = weapons::LoadStoredSkin();
    ASSERT_TRUE(before);
    std::vector<eng::Rgba8> pixels(before->data(), before->data() + before->width() * before->height());
    eng::Preferences::Close();
    eng::Assets::ClearCache();
    weapons::RegisterWeaponAssets();
    eng::Preferences::Open(dir.path);
    auto after = weapons::LoadStoredSkin();
    ASSERT_TRUE(after);
    EXPECT_NE(after.get(), before.get());
    EXPECT_EQ(eng::Assets::IdOf(after.get()), p.skinId);
    ASSERT_EQ(after->width() * after->height(), static_cast<int>(pixels.size()));
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), after->data()));
}

}  // namespace
