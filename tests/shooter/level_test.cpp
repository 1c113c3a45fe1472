// The shipped shooting run: its data (three enemies far enough apart, muzzles
// aimed at the stop points, eleven-limb bodies with joints, the crosshair
// active and tagged), and its bot playing it in the frame's main scene at 30,
// 60 and 120 frames per second to a win (every enemy a ragdoll at rest on the
// track, the hit boxes off) and on purpose to a loss (the soldier falls).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "app/bots/bot_runner.h"
#include "app/game_modules.h"
#include "frame/game_manager.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "minigames/shooter/character_control.h"
#include "minigames/shooter/enemy.h"
#include "minigames/shooter/projectile.h"
#include "minigames/shooter/target_control.h"
#include "platform/core/assets.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "shop/looks.h"
#include "tests/support/level_fixture.h"

namespace {

class ShooterLevel : public GameTest {
protected:
    void Load(eng::Runtime& rt) { LoadMainSceneWith(rt, "levels/shooter"); }

    // Plays until the bot wins or loses; the outcome, after `after` more frames.
    BotRunner::Outcome Play(eng::Runtime& rt, bool lose, uint64_t seed, float dt, int* frames = nullptr,
                            int after = 0) {
        eng::Random::Seed(seed);
        Load(rt);
        BotRunner bot(lose, seed);
        const BotPlay p = PlayBot(rt, bot, dt, static_cast<int>(40.f / dt));
        if (p.outcome == BotRunner::Outcome::Playing) return p.outcome;
        if (frames) *frames = p.frames;
        for (int k = 0; k < after; ++k) rt.Frame(dt);
        return p.outcome;
    }

    static std::vector<Enemy*> Enemies(eng::Scene& s) { return s.FindObjectsOfType<Enemy>(); }
};

TEST_F(ShooterLevel, DataPutsTheConstantsWhereThePlayerNeedsThem) {
    eng::Runtime rt;
    Load(rt);
    rt.Frame(1.f / 60.f);
    eng::Scene& s = rt.scene();
    CharacterControl* cc = s.FindObjectOfType<CharacterControl>();
    ASSERT_TRUE(cc);
    ASSERT_EQ(cc->Enemy.size(), 3u);
    float lastZ = cc->transform().position().z;
    for (int i = 0; i < 3; ++i) {
        eng::GameObject* e = cc->Enemy[i].get();
        ASSERT_TRUE(e);
        Enemy* enemy = e->GetComponent<Enemy>();
        ASSERT_TRUE(enemy);
        EXPECT_EQ(enemy->enemyStage, i + 1);
        EXPECT_TRUE(e->CompareTag("Enemy"));
        const eng::Vec3 p = e->transform().position();
        if (i > 0) {
            EXPECT_GT(p.z - lastZ, 14.f);  // a downed enemy is out of the next stop's watch
        }
        lastZ = p.z;
        // Within the crosshair's reach, off the soldier's running line.
        EXPECT_LE(std::abs(p.x) + 0.4f, TargetControl::kMaxX);
        EXPECT_GT(std::abs(p.x) - 0.4f, 0.3f);
        // The muzzle's line passes through the soldier's chest at his stop point.
        eng::GameObject* m = enemy->bulletTransform.get();
        ASSERT_TRUE(m);
        const eng::Vec3 stop(0, 1.3f, p.z - CharacterControl::kStopDistance);
        const eng::Vec3 to = stop - m->transform().position();
        EXPECT_LT(eng::Angle(m->transform().forward(), to), 2.f);
        // An eleven-limb body: a joint on every limb but the pelvis, all kinematic while animated.
        int limbs = 0, joints = 0;
        for (eng::Rigidbody* rb : e->GetComponentsInChildren<eng::Rigidbody>()) {
            ++limbs;
            EXPECT_TRUE(rb->isKinematic);
            joints += rb->GetComponent<eng::Joint>() != nullptr;
        }
        EXPECT_EQ(limbs, 11);
        EXPECT_EQ(joints, 10);
    }
    eng::GameObject* target = cc->target.get();
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->CompareTag("Target"));
    EXPECT_EQ(s.FindWithTag("Target", true), target);
    // The level's camera is the main one and sees the crosshair's whole range.
    eng::Camera* cam = eng::Camera::main();
    ASSERT_TRUE(cam);
    const float z = cc->transform().position().z + 8;
    for (eng::Vec3 corner : {eng::Vec3(TargetControl::kMinX, TargetControl::kMinY, z),
                             eng::Vec3(TargetControl::kMaxX, TargetControl::kMaxY, z)}) {
        const eng::Vec3 sp = cam->WorldToScreenPoint(corner);
        EXPECT_GT(sp.x, 0);
        EXPECT_LT(sp.x, 1080);
        EXPECT_GT(sp.y, 0);
        EXPECT_LT(sp.y, 1920);
    }
}

TEST_F(ShooterLevel, BodiesOfOneColourShareOneMaterialSoTheyDrawTogether) {
    eng::Runtime rt;
    Load(rt);
    rt.Frame(1.f / 60.f);
    std::vector<UniformColors*> looks = rt.scene().FindObjectsOfType<UniformColors>();
    ASSERT_EQ(looks.size(), 4u);  // the soldier and three enemies
    auto worn = [](const std::vector<eng::Ref<eng::GameObject>>& group) {
        std::set<const eng::Material*> m;
        for (const auto& p : group)
            for (eng::MeshRenderer* r : p.get()->GetComponentsInChildren<eng::MeshRenderer>(true))
                m.insert(r->drawMaterial());
        return m;
    };
    std::set<const eng::Material*> enemy_uniform, enemy_vest, soldier_uniform;
    for (UniformColors* u : looks) {
        const bool soldier = u->wearSelected;
        for (const eng::Material* m : worn(u->uniform)) {
            ASSERT_TRUE(m);
            EXPECT_EQ(m->color(), u->uniformColor);
            (soldier ? soldier_uniform : enemy_uniform).insert(m);
        }
        if (!soldier)
            for (const eng::Material* m : worn(u->vest)) {
                EXPECT_EQ(m->color(), u->vestColor);
                enemy_vest.insert(m);
            }
    }
    EXPECT_EQ(enemy_uniform.size(), 1u);  // all limbs of all three enemies
    EXPECT_EQ(enemy_vest.size(), 1u);
    EXPECT_EQ(soldier_uniform.size(), 1u);
    EXPECT_NE(*soldier_uniform.begin(), *enemy_uniform.begin());
}

// In the frame's main scene the crosshair wears the store's selection: a new
// player's is the first crosshair of the catalogue, and a choice made in the
// store shows at the next run.
TEST_F(ShooterLevel, TheCrosshairWearsTheStoresSelection) {
    for (const char* chosen : {"", "Ice Sight"}) {
        SCOPED_TRACE(*chosen ? chosen : "a new player");
        if (*chosen) {
            eng::Preferences::Get().SetInt(std::string("shop.item.") + chosen, 1);
            eng::Preferences::Get().SetString("selectedItem", chosen);
        }
        eng::Runtime rt;
        Load(rt);
        rt.Frame(1.f / 60.f);
        eng::GameObject* target = rt.scene().FindWithTag("Target", true);
        TargetControl* tc = target ? target->GetComponent<TargetControl>() : nullptr;
        ASSERT_TRUE(tc && tc->crosshair.get());
        const std::string item = eng::Preferences::Get().GetString("selectedItem");
        EXPECT_EQ(item, *chosen ? chosen : "Red Dot");
        auto* ring = tc->crosshair->GetComponentInChildren<eng::MeshRenderer>(true);
        ASSERT_TRUE(ring);
        EXPECT_EQ(ring->material().color(), shop::ItemLookOf(item)->color);
    }
}

TEST_F(ShooterLevel, TheDragHintShowsWhileAimingUntilTheFirstDrag) {
    eng::Random::Seed(1);
    eng::Runtime rt;
    Load(rt);
    BotRunner bot(false, 1);
    auto hint = [&] {
        for (eng::GameObject* go : rt.scene().objects())
            if (go->name() == "DragHint") return go;
        return static_cast<eng::GameObject*>(nullptr);
    };
    rt.Frame(1.f / 60.f);
    ASSERT_TRUE(hint());
    EXPECT_FALSE(hint()->activeSelf());  // running: no hint
    CharacterControl* cc = rt.scene().FindObjectOfType<CharacterControl>();
    int shownAt = -1, goneAt = -1;
    bool shownLater = false;
    PlayBot(rt, bot, 1.f / 60.f, 1200, [&](int i) {
        if (hint()->activeSelf() && shownAt < 0) shownAt = i;
        if (shownAt >= 0 && goneAt < 0 && !hint()->activeSelf()) goneAt = i;
        if (goneAt >= 0 && cc->stage > 1 && hint()->activeSelf()) shownLater = true;
    });
    EXPECT_GE(shownAt, 0);
    EXPECT_GT(goneAt, shownAt);
    EXPECT_FALSE(shownLater);  // dismissed by the first drag, for good
}

TEST_F(ShooterLevel, TheBotWinsAtThirtySixtyAndOneTwentyFramesPerSecond) {
    for (float fps : {30.f, 60.f, 120.f}) {
        for (uint64_t seed : {1u, 2u}) {
            eng::Clock::Reset();
            eng::InputSystem::Get().Reset();
            eng::Runtime rt;
            int frames = 0;
            const BotRunner::Outcome o = Play(rt, false, seed, 1.f / fps, &frames, static_cast<int>(2.5f * fps));
            ASSERT_EQ(o, BotRunner::Outcome::Won) << fps << " fps, seed " << seed;
            std::printf("%.0f fps, seed %llu: won in %d frames\n", fps, static_cast<unsigned long long>(seed), frames);
            // Every enemy lies as a ragdoll on the track, hit box off, at rest.
            for (Enemy* e : Enemies(rt.scene())) {
                EXPECT_FALSE(e->isAlive);
                EXPECT_FALSE(e->GetComponent<eng::BoxCollider>()->enabled());
                RagdollControl* rc = e->GetComponent<RagdollControl>();
                ASSERT_TRUE(rc);
                EXPECT_TRUE(rc->ragdollOn());
                for (eng::Rigidbody* rb : e->gameObject().GetComponentsInChildren<eng::Rigidbody>()) {
                    const eng::Vec3 p = rb->transform().position();
                    EXPECT_FALSE(rb->isKinematic);
                    EXPECT_GT(p.y, -0.1f) << rb->gameObject().name();  // on the track, not through it
                    EXPECT_LT(p.y, 1.2f) << rb->gameObject().name();   // down
                    EXPECT_LT(glm::length(p - e->transform().position()), 3.f) << rb->gameObject().name();
                    EXPECT_LT(glm::length(rb->velocity()), 1.f) << rb->gameObject().name();
                }
            }
            EXPECT_EQ(GameManager::Instance->state, GameManager::GameState::Win);
        }
    }
}

TEST_F(ShooterLevel, TheBotLosesOnPurposeAndTheSoldierFalls) {
    for (uint64_t seed : {1u, 3u}) {
        eng::Clock::Reset();
        eng::InputSystem::Get().Reset();
        eng::Runtime rt;
        const BotRunner::Outcome o = Play(rt, true, seed, 1.f / 60.f, nullptr, 120);
        ASSERT_EQ(o, BotRunner::Outcome::Lost) << seed;
        CharacterControl* cc = rt.scene().FindObjectOfType<CharacterControl>();
        ASSERT_TRUE(cc);
        EXPECT_FALSE(cc->isAlive);
        RagdollControl* rc = cc->ragdoll.get();
        ASSERT_TRUE(rc);
        EXPECT_TRUE(rc->ragdollOn());
        EXPECT_FALSE(cc->GetComponent<eng::CapsuleCollider>()->enabled());
        eng::Transform* chest = cc->transform().Find("Chest");
        ASSERT_TRUE(chest);
        EXPECT_LT(chest->position().y, 0.7f);  // fallen
        EXPECT_GT(chest->position().y, -0.1f);
        // The first enemy stands: the loss came from its answer.
        EXPECT_TRUE(Enemies(rt.scene()).front()->isAlive);
        EXPECT_EQ(GameManager::Instance->state, GameManager::GameState::Dead);
    }
}

}  // namespace
