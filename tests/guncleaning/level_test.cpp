// The shipped gun-cleaning level, played by its bot through the joystick:
// it is won, the weapon ends up mostly wearing the skin that was stored, and
// the stored skin reads back after a reload and after a restart.
#include <gtest/gtest.h>

#include "app/game_modules.h"
#include "app/bots/bot_runner.h"
#include "frame/game_manager.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "minigames/guncleaning/cleaning_progress.h"
#include "minigames/guncleaning/gun_clean_controller.h"
#include "minigames/guncleaning/skin_making_game_controller.h"
#include "minigames/guncleaning/weapon_detail.h"
#include "platform/paint/sphere_painter.h"
#include "platform/core/layers.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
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
#include "tests/support/level_fixture.h"
#include "weapons/looks.h"
#include "weapons/stored_skin.h"

namespace {

struct Played {
    bool won = false;
    int frames = 0;
    std::string skinId;
    float skinShare = 0, cleanShare = 0, dirtyShare = 0;
    float progress = 0;  // the progress bar's share at the end
    int progressMidFrames = 0;  // frames with the bar part-way
    int progressRestarts = 0;   // times it fell back (a new phase)
};

class GunCleaningLevel : public GameTest {
protected:
    void Load(eng::Runtime& rt) { LoadMainSceneWith(rt, "levels/guncleaning"); }

    Played Play(uint64_t seed) {
        eng::Random::Seed(seed);
        eng::Runtime rt;
        Load(rt);
        BotRunner bot(false, seed);
        Played p;
        float last = 0;
        const BotPlay run = PlayBot(rt, bot, 1.f / 60.f, 600, [&](int) {
            if (auto* bar = rt.scene().FindObjectOfType<CleaningProgress>()) {
                const float share = bar->share();
                p.progressMidFrames += share > 0 && share < 1 ? 1 : 0;
                p.progressRestarts += share < last - 0.5f ? 1 : 0;
                last = share;
            }
        });
        if (run.outcome == BotRunner::Outcome::Won) {
            p.won = true;
            p.frames = run.frames;
        }
        EXPECT_EQ(bot.level(), "guncleaning") << bot.error();
        if (auto* bar = rt.scene().FindObjectOfType<CleaningProgress>()) p.progress = bar->share();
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
};

TEST_F(GunCleaningLevel, BotWinsThroughTheJoystickAndTheSkinIsStored) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        Played p = Play(seed);
        ASSERT_TRUE(p.won) << "seed " << seed;
        EXPECT_TRUE(weapons::IsSkinId(p.skinId)) << p.skinId;
        // The weapon wears the skin nearly everywhere; little of the clean look is left.
        EXPECT_GT(p.skinShare, 0.85f) << "seed " << seed << " frames " << p.frames;
        EXPECT_EQ(p.progress, 1.f) << "the progress bar is full at the win";
        EXPECT_GT(p.progressMidFrames, 60) << "the bar fills as cells are cleared";
        EXPECT_EQ(p.progressRestarts, 1) << "it starts again once, for the spray";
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

// What looks clean is clean: for every cell, some of the rifle's visible
// surface stays out of the sponge's reach (farther than its painter's radius,
// where a stroke no longer changes a texel) from every tool position that
// does not clear that cell. So a cell whose part of the rifle all looks clean
// has been cleared; no invisible slivers are left to hunt.
TEST_F(GunCleaningLevel, NoCellCanLookCleanBeforeTheSpongeHasClearedIt) {
    eng::Runtime rt;
    Load(rt);
    rt.Frame(1.f / 60.f);
    auto* smc = rt.scene().FindObjectOfType<SkinMakingGameController>();
    auto* gc = rt.scene().FindObjectOfType<GunCleanController>();
    ASSERT_TRUE(smc && gc && smc->weaponDetail && smc->weaponPtTex && smc->sponge());
    const WeaponDetail& wd = *smc->weaponDetail;
    const eng::SpherePainter& painter = *smc->weaponPtTex;
    const eng::Transform& tool = smc->sponge()->transform();
    const int cells = wd.ColliderCount();
    ASSERT_GE(cells, 8);

    // Which cell the tool's ray clears from each place it can be steered to
    // (-1: none), on a 1 cm grid of the travel box.
    struct Place {
        eng::Vec3 at;
        int cell;
    };
    std::vector<Place> places;
    const float z = tool.position().z;
    const eng::Vec3 up = tool.up();
    const uint32_t cellsMask = 1u << eng::Layers::Index("Cells");  // the controller's mask in the level
    for (float x = wd.MinVector.x; x <= wd.maxVector.x + 1e-4f; x += 0.01f)
        for (float y = wd.MinVector.y; y <= wd.maxVector.y + 1e-4f; y += 0.01f) {
            eng::RaycastHit hit;
            int cell = -1;
            if (eng::Physics::Raycast({x, y, z}, up, hit, 100, cellsMask))
                for (int i = 0; i < cells; ++i)
                    if (wd.colliderList[static_cast<size_t>(i)].get() == hit.collider.get()) cell = i;
            places.push_back({{x, y, z}, cell});
        }

    // The rifle's faces towards the camera, sampled inside every triangle.
    const eng::GameObject& weapon = wd.gameObject();
    const auto* mr = weapon.GetComponent<eng::MeshRenderer>();
    ASSERT_TRUE(mr && mr->mesh);
    const eng::Mesh& mesh = *mr->mesh;
    std::vector<eng::Vec3> surface;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        eng::Vec3 v[3];
        bool facing = true;  // towards the camera, which looks along +z
        for (int k = 0; k < 3; ++k) {
            const uint32_t i = mesh.indices[t + k];
            v[k] = weapon.transform().TransformPoint(mesh.positions[i]);
            facing = facing && weapon.transform().TransformDirection(mesh.normals[i]).z < -0.5f;
        }
        if (!facing) continue;
        const int steps = 12;
        for (int a = 0; a <= steps; ++a)
            for (int b = 0; a + b <= steps; ++b)
                surface.push_back(v[0] + (v[1] - v[0]) * (a / float(steps)) + (v[2] - v[0]) * (b / float(steps)));
    }
    ASSERT_GT(surface.size(), 1000u);

    const float reach = painter.radius;
    for (int c = 0; c < cells; ++c) {
        int untouched = 0;
        for (const eng::Vec3& p : surface) {
            bool reached = false;
            for (const Place& pl : places)
                if (pl.cell != c && glm::length(pl.at - p) < reach) {
                    reached = true;
                    break;
                }
            untouched += reached ? 0 : 1;
        }
        EXPECT_GT(untouched, 0) << "cell " << wd.colliderList[static_cast<size_t>(c)]->gameObject().name()
                                << " can look clean without being cleared";
    }
}
