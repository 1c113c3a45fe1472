// The soldier, the crosshair and the enemies on a bare rig: stopping, bursts,
// stages, drags, misses and the enemies' answer, and the guards that keep a
// won level won and a downed enemy silent.
#include "tests/shooter/shooter_fixture.h"

#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/core/assets.h"
#include "platform/render/mesh_renderer.h"
#include "shop/looks.h"
#include "weapons/stored_skin.h"

using namespace shooter_test;
using eng::Vec3;

namespace {

const eng::Color kRed{1, 0, 0, 1};
const eng::Color kGreen{0, 1, 0, 1};

}  // namespace

#define CrosshairColor(r) (Obj("Ring").GetComponent<eng::MeshRenderer>()->material().color())

// --- running and stopping ---

TEST_F(Rig, StopsAtSevenAndRunsAtSevenPointZeroOne) {
    struct Case {
        float gap;
        bool aims;
    };
    for (Case c : {Case{7.0f, true}, Case{7.01f, false}, Case{6.5f, true}}) {
        SetUp();
        Place("e1", {0.8f, 0, c.gap});
        Build();
        Frames(1);
        SCOPED_TRACE(c.gap);
        EXPECT_EQ(cc().aimMode, c.aims);
        EXPECT_EQ(Obj("Crosshair").activeSelf(), c.aims);
        EXPECT_EQ(Obj("Laser").activeSelf(), c.aims);
        EXPECT_EQ(Obj("Soldier").GetComponent<WeaponIK>()->enabled(), c.aims);
        EXPECT_NEAR(body().velocity().z, c.aims ? 0.f : CharacterControl::kRunSpeed, 1e-4f);
        TearDown();
    }
}

TEST_F(Rig, RunsToTheFirstEnemyAndStopsWithinAStepOfSeven) {
    Build();
    ASSERT_TRUE(Until([&] { return cc().aimMode; }, 400));
    const float gap = 15.f - Obj("Soldier").transform().position().z;
    EXPECT_LE(gap, 7.0f);
    EXPECT_GT(gap, 6.9f);
    Frames(30);
    EXPECT_NEAR(15.f - Obj("Soldier").transform().position().z, gap, 0.02f);  // it stays
    // The camera keeps its height and side offset and sits 2 behind.
    const Vec3 cam = Obj("Cam").transform().position();
    EXPECT_FLOAT_EQ(cam.x, 0);
    EXPECT_FLOAT_EQ(cam.y, 2);
    EXPECT_NEAR(cam.z, Obj("Soldier").transform().position().z - 2, 1e-4f);
    // The crosshair floats 6 ahead.
    EXPECT_NEAR(Obj("Crosshair").transform().position().z, Obj("Soldier").transform().position().z + 6, 1e-4f);
}

// --- bursts ---

TEST_F(Rig, AReleaseOnTargetFiresABurstAndOnlyOneEveryWeaponRPM) {
    Place("e1", {0.8f, 0, 7});
    Build();
    Frames(1);
    tc().isHit = true;  // resting on the enemy
    Click();
    EXPECT_EQ(cc().burstsStarted(), 1);
    EXPECT_EQ(Bullets("PlayerBullet"), 1);  // the first bullet at once
    Frames(20);
    EXPECT_EQ(cc().burstsStarted(), 1);
    // Another release 0.37 s later: "Fire" for that frame, no burst.
    tc().isHit = true;
    Click();
    EXPECT_EQ(cc().burstsStarted(), 1);
    EXPECT_TRUE(Obj("Soldier").GetComponent<eng::Animator>()->GetBool("Fire"));
    Frames(1);
    EXPECT_FALSE(Obj("Soldier").GetComponent<eng::Animator>()->GetBool("Fire"));
    Frames(30);  // past weaponRPM
    tc().isHit = true;
    Click();
    EXPECT_EQ(cc().burstsStarted(), 2);
}

TEST_F(Rig, ABurstFiresFireCounterBulletsWaitTimeApart) {
    struct Case {
        int counter;
        int bullets;
    };
    for (Case c : {Case{3, 3}, Case{0, 0}, Case{1, 1}}) {
        SetUp();
        ComponentOf(doc, "player", "CharacterControl")["fireCounter"] = c.counter;
        // Bullets fly up and away, touching nothing.
        (*FindById(doc, "muzzle"))["rotation"] = {-90, 0, 0};
        Place("e1", {0.8f, 0, 7});
        Build();
        Frames(1);
        tc().isHit = true;
        Click();
        EXPECT_EQ(cc().burstsStarted(), 1) << c.counter;  // the routine starts, even for 0
        Frames(3);
        EXPECT_EQ(Bullets("PlayerBullet"), std::min(c.counter, 1)) << c.counter;
        Frames(30);
        EXPECT_EQ(Bullets("PlayerBullet"), c.bullets) << c.counter;
        TearDown();
    }
}

TEST_F(Rig, NoReleaseOrNoHitFiresNothing) {
    Place("e1", {0.8f, 0, 7});
    Build();
    Frames(1);
    Click();  // off target: a miss, no burst
    EXPECT_EQ(cc().burstsStarted(), 0);
    EXPECT_EQ(tc().nullHit, 1);
    tc().isHit = true;
    Down({20, 20});
    Frames(5);  // held, not released
    EXPECT_EQ(cc().burstsStarted(), 0);
}

// --- stages ---

TEST_F(Rig, ADownedEnemyAdvancesTheStageInTheSameFrame) {
    Place("e1", {0.8f, 0, 7});
    Build();
    Frames(1);
    ASSERT_TRUE(cc().aimMode);
    enemy(1).isAlive = false;
    Frames(1);
    EXPECT_EQ(cc().stage, 2);
    EXPECT_FALSE(cc().aimMode);  // measured against enemy 2 at once: it runs on
    EXPECT_FALSE(Obj("Crosshair").activeSelf());
    EXPECT_FALSE(Obj("Laser").activeSelf());
    EXPECT_NEAR(body().velocity().z, 3.f, 1e-4f);
}

TEST_F(Rig, TwoStagesCanPassInOneFrameAndTheThirdWins) {
    Place("e1", {0.8f, 0, 7});
    Build();
    Frames(1);
    enemy(1).isAlive = false;
    enemy(2).isAlive = false;
    Frames(1);
    EXPECT_EQ(cc().stage, 3);
    enemy(3).isAlive = false;
    Frames(1);
    EXPECT_TRUE(cc().gameEnded());
    EXPECT_EQ(State(), GameManager::GameState::Win);
    EXPECT_EQ(cc().stage, 3);
    EXPECT_FALSE(Obj("Crosshair").activeSelf());
    // After the win the soldier stands; a release with isHit still true fires.
    tc().isHit = true;
    Click();
    EXPECT_EQ(cc().burstsStarted(), 1);
    EXPECT_EQ(State(), GameManager::GameState::Win);
}

TEST_F(Rig, AnEnemyOffItsStageHasItsHitBoxOffAndADownedOneKeepsItOff) {
    Place("e1", {0.8f, 0, 7});
    Build();
    Frames(1);
    EXPECT_TRUE(enemy(1).GetComponent<eng::BoxCollider>()->enabled());
    EXPECT_FALSE(enemy(2).GetComponent<eng::BoxCollider>()->enabled());
    EXPECT_FALSE(enemy(3).GetComponent<eng::BoxCollider>()->enabled());
    // The last enemy down at its own stage: its hit box never comes back.
    enemy(1).isAlive = enemy(2).isAlive = false;
    Frames(1);
    EXPECT_TRUE(enemy(3).GetComponent<eng::BoxCollider>()->enabled());
    enemy(3).isAlive = false;
    Frames(3);
    EXPECT_FALSE(enemy(3).GetComponent<eng::BoxCollider>()->enabled());
}

// --- hits on the soldier ---

TEST_F(Rig, ABulletHitLosesAndStopsTheSoldier) {
    Place("e1", {0.8f, 0, 7});
    Build();
    Frames(1);
    eng::GameObject& b = rt->scene().CreateObject("bullet");
    b.SetTag("bullets");
    cc().OnCollisionEnter(HitBy(b));
    EXPECT_FALSE(cc().isAlive);
    EXPECT_FALSE(cc().enabled());
    EXPECT_FALSE(Obj("Soldier").GetComponent<WeaponIK>()->enabled());
    EXPECT_FALSE(Obj("Crosshair").activeSelf());
    EXPECT_FALSE(Obj("Laser").activeSelf());
    EXPECT_EQ(State(), GameManager::GameState::Dead);
    // Other contacts are ignored.
    SetUp();
    Build();
    Frames(1);
    eng::GameObject& crate = rt->scene().CreateObject("crate");
    cc().OnCollisionEnter(HitBy(crate));
    EXPECT_TRUE(cc().isAlive);
}

TEST_F(Rig, ABulletArrivingAfterTheWinIsIgnored) {
    Place("e1", {0.8f, 0, 7});
    Build();
    Frames(1);
    enemy(1).isAlive = enemy(2).isAlive = enemy(3).isAlive = false;
    Frames(2);
    ASSERT_EQ(State(), GameManager::GameState::Win);
    eng::GameObject& b = rt->scene().CreateObject("bullet");
    b.SetTag("bullets");
    cc().OnCollisionEnter(HitBy(b));
    Frames(2);
    EXPECT_TRUE(cc().isAlive);
    EXPECT_EQ(State(), GameManager::GameState::Win);
    EXPECT_FALSE(GameManager::Instance->GetComponent<GameManager>() == nullptr);
}

TEST_F(Rig, FewerThanThreeEnemiesIsRefusedAtStart) {
    ComponentOf(doc, "player", "CharacterControl")["Enemy"] = {{{"ref", "e1"}}, {{"ref", "e2"}}};
    eng::log::Capture log;
    Build();
    Frames(5);
    EXPECT_FALSE(cc().validData());
    EXPECT_FALSE(cc().enabled());
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "holds 2 entries; the run needs 3"));
    int errors = 0;
    for (const auto& l : log.lines()) errors += l.level == eng::LogLevel::Error;
    EXPECT_EQ(errors, 1);  // once, not every frame
    EXPECT_NEAR(Obj("Soldier").transform().position().z, 0, 1e-3f);
}

// --- the crosshair ---

TEST_F(Rig, DragsAreClampedAndFollowTheFinger) {
    Place("e1", {0.8f, 0, 7});
    Build();
    Frames(1);
    eng::GameObject& cross = Obj("Crosshair");
    const eng::Vec2 at = ScreenOf(cross.transform().position());
    struct Case {
        eng::Vec2 to;
        bool checkX;
        float expect;
    };
    Down(at);
    Frames(1);
    for (Case c : {Case{{5000, at.y}, true, TargetControl::kMaxX}, Case{{-5000, at.y}, true, TargetControl::kMinX},
                   Case{{at.x, 9000}, false, TargetControl::kMaxY}, Case{{at.x, -9000}, false, TargetControl::kMinY}}) {
        Down(c.to);
        Frames(1);
        const Vec3 p = cross.transform().position();
        EXPECT_FLOAT_EQ(c.checkX ? p.x : p.y, c.expect);
        EXPECT_NEAR(p.z, Obj("Soldier").transform().position().z + 6, 1e-4f);
    }
    // A drag inside the bounds follows the finger at the crosshair's depth.
    const Vec3 goal{0.3f, 1.5f, cross.transform().position().z};
    Down(ScreenOf(goal));
    Frames(1);
    EXPECT_NEAR(cross.transform().position().x, goal.x, 0.03f);
    EXPECT_NEAR(cross.transform().position().y, goal.y, 0.03f);
    EXPECT_FALSE(Obj("Hint").activeSelf());  // the hint went at the first drag
}

TEST_F(Rig, APressOffTheCrosshairDoesNotMoveIt) {
    Place("e1", {0.8f, 0, 7});
    Build();
    Frames(1);
    eng::GameObject& cross = Obj("Crosshair");
    const Vec3 before = cross.transform().position();
    Down({1000, 300});
    Frames(1);
    Down({100, 1500});
    Frames(3);
    EXPECT_EQ(cross.transform().position(), before);
    EXPECT_TRUE(Obj("Hint").activeSelf());
}

TEST_F(Rig, TheCrosshairGlowsGreenOnAnEnemyAndRedOff) {
    Place("e1", {0.8f, 0, 7});
    Build();
    Frames(1);
    EXPECT_EQ(CrosshairColor(*this), kRed);
    eng::GameObject& cross = Obj("Crosshair");
    const Vec3 z = cross.transform().position();
    cross.transform().SetPosition({0.8f, 1.0f, z.z});
    Frames(2);
    EXPECT_TRUE(tc().isHit);
    EXPECT_EQ(CrosshairColor(*this), kGreen);
    EXPECT_EQ(Obj("Laser").GetComponent<eng::MeshRenderer>()->material().color(), kGreen);
    EXPECT_EQ(Obj("Ring").GetComponent<eng::MeshRenderer>()->material().GetColor("_EmissionColor"), kGreen);
    // A release on target counts no miss and fires in the same frame.
    Click();
    EXPECT_EQ(tc().nullHit, 0);
    EXPECT_EQ(cc().burstsStarted(), 1);
    cross.transform().SetPosition({-1.5f, 1.0f, z.z});
    Frames(2);
    EXPECT_FALSE(tc().isHit);
    EXPECT_EQ(CrosshairColor(*this), kRed);
}

// The crosshair item chosen in the store colours the crosshair off target;
// on an enemy it glows green, or white when the chosen colour is itself
// close to green. Nothing chosen, a charm or an unknown name: red.
TEST_F(Rig, TheCrosshairWearsTheColourChosenInTheStore) {
    const eng::Color kWhite = eng::Color::White();
    struct Case {
        const char* selected;  // the stored "selectedItem"; nullptr: none
        std::optional<eng::Color> off;  // nullopt: the chosen item's own look colour
        eng::Color on;
    } cases[] = {
        {nullptr, kRed, kGreen},
        {"Ice Sight", std::nullopt, kGreen},
        {"Red Dot", std::nullopt, kGreen},
        {"Lime Sight", std::nullopt, kWhite},
        {"Gold Star", kRed, kGreen},     // a charm has no crosshair colour
        {"No Such Item", kRed, kGreen},  // left from an older catalogue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected ? c.selected : "nothing selected");
        SetUp();
        if (c.selected) eng::Preferences::Get().SetString("selectedItem", c.selected);
        const eng::Color off = c.off ? *c.off : shop::ItemLookOf(c.selected)->color;
        Place("e1", {0.8f, 0, 7});
        Build();
        Frames(1);
        EXPECT_EQ(CrosshairColor(*this), off);
        EXPECT_EQ(Obj("Laser").GetComponent<eng::MeshRenderer>()->material().color(), off);
        eng::GameObject& cross = Obj("Crosshair");
        const Vec3 z = cross.transform().position();
        cross.transform().SetPosition({0.8f, 1.0f, z.z});
        Frames(2);
        ASSERT_TRUE(tc().isHit);
        EXPECT_EQ(CrosshairColor(*this), c.on);
        EXPECT_EQ(Obj("Ring").GetComponent<eng::MeshRenderer>()->material().GetColor("_EmissionColor"), c.on);
        cross.transform().SetPosition({-1.5f, 1.0f, z.z});
        Frames(2);
        EXPECT_EQ(CrosshairColor(*this), off) << "back off target";
        TearDown();
    }
}

TEST_F(Rig, ShownAgainForTheNextStageTheCrosshairStartsOffTarget) {
    Place("e1", {0.8f, 0, 7});
    Place("e2", {-0.8f, 0, 13});
    Build();
    Frames(1);
    eng::GameObject& cross = Obj("Crosshair");
    cross.transform().SetPosition({0.8f, 1.0f, 6});
    Frames(2);
    ASSERT_TRUE(tc().isHit);
    enemy(1).isAlive = false;  // hidden over the enemy: no exit is reported
    ASSERT_TRUE(Until([&] { return cc().aimMode && cc().stage == 2; }, 200));
    EXPECT_FALSE(tc().isHit);
    EXPECT_EQ(CrosshairColor(*this), kRed);
    Click();  // so the first release is a miss, not a burst
    EXPECT_EQ(cc().burstsStarted(), 0);
    EXPECT_EQ(tc().nullHit, 1);
}

// --- the enemies' answer ---

TEST_F(Rig, TwoMissesDrawFireAndTheNextStreamNeedsTwoFreshOnes) {
    Place("e1", {0.8f, 0, 7});
    // The enemy's bullets fly off sideways: this test counts shots only.
    (*FindById(doc, "m1"))["rotation"] = {0, 90, 0};
    Build();
    Frames(1);
    Click();
    EXPECT_EQ(tc().nullHit, 1);
    Frames(60);
    EXPECT_EQ(enemy(1).shotsFired(), 0);  // one miss never draws fire
    Click();
    EXPECT_EQ(tc().nullHit, 2);
    EXPECT_TRUE(Obj("E1").GetComponent<eng::Animator>()->GetBool("Shot"));
    Frames(25);
    EXPECT_EQ(enemy(1).shotsFired(), 0);  // 0.5 s later, not before
    Frames(10);
    EXPECT_GT(enemy(1).shotsFired(), 0);
    EXPECT_EQ(tc().nullHit, 0);
    Frames(60);
    const int stream = enemy(1).shotsFired();
    EXPECT_GT(stream, 20);  // about one bullet per frame for half a second
    EXPECT_LT(stream, 40);
    Click();
    Frames(60);
    EXPECT_EQ(enemy(1).shotsFired(), stream);  // one fresh miss: nothing
    Click();
    Frames(40);
    EXPECT_GT(enemy(1).shotsFired(), stream);
}

TEST_F(Rig, TheEnemyHoldsFireWhileTheCrosshairRestsOnItOrItIsFarOrDown) {
    struct Case {
        const char* what;
        float gap;
        bool onTarget;
        bool down;
    };
    for (Case c : {Case{"far", 7.01f, false, false}, Case{"on target", 7.0f, true, false},
                   Case{"down", 7.0f, false, true}}) {
        SetUp();
        Place("e1", {0.8f, 0, c.gap});
        (*FindById(doc, "m1"))["rotation"] = {0, 90, 0};
        Build();
        Frames(1);
        cc().SetEnabled(false);  // the soldier stays where it is
        body().SetVelocity(Vec3(0));
        Obj("Crosshair").SetActive(true);
        tc().nullHit = 2;
        if (c.down) enemy(1).isAlive = false;
        if (c.onTarget) tc().isHit = true;
        Frames(60);
        EXPECT_EQ(enemy(1).shotsFired(), 0) << c.what;
        TearDown();
    }
}

TEST_F(Rig, AnEnemyDownedWhileAboutToShootNeverFires) {
    Place("e1", {0.8f, 0, 7});
    (*FindById(doc, "m1"))["rotation"] = {0, 90, 0};
    Build();
    Frames(1);
    tc().nullHit = 2;
    Frames(1);  // a shot is on its way (0.5 s)
    enemy(1).isAlive = false;
    Frames(60);
    EXPECT_EQ(enemy(1).shotsFired(), 0);
}

TEST_F(Rig, EnemiesFindTheCrosshairWhileItIsHidden) {
    (*FindById(doc, "target"))["active"] = false;
    Place("e1", {0.8f, 0, 7});
    (*FindById(doc, "m1"))["rotation"] = {0, 90, 0};
    Build();
    Frames(2);  // the soldier shows it
    ASSERT_TRUE(Obj("Crosshair").activeSelf());
    tc().nullHit = 2;
    Frames(40);
    EXPECT_GT(enemy(1).shotsFired(), 0);
}

TEST_F(Rig, EnemyBulletsHitAndLoseThroughThePhysics) {
    Place("e1", {0.8f, 0, 7});
    Build();
    Frames(1);
    // Aim the enemy's muzzle at the soldier's chest and draw its fire.
    eng::Transform& m = Obj("M1").transform();
    m.SetRotation(eng::LookRotation(Vec3(0, 1.2f, Obj("Soldier").transform().position().z) - m.position()));
    Click();
    Click();
    ASSERT_TRUE(Until([&] { return !cc().isAlive; }, 120));
    EXPECT_EQ(State(), GameManager::GameState::Dead);
}

TEST_F(Rig, PlayerBulletsDownTheEnemyThroughThePhysics) {
    Place("e1", {0.8f, 0, 7});
    Build();
    Frames(1);
    // The crosshair on the enemy: the aim solver turns the muzzle at it.
    Obj("Crosshair").transform().SetPosition({0.8f, 1.0f, 6});
    Frames(2);
    ASSERT_TRUE(tc().isHit);
    Click();
    ASSERT_TRUE(Until([&] { return !enemy(1).isAlive; }, 60));
    Frames(1);
    EXPECT_EQ(cc().stage, 2);
}

// --- the plain gun and the stored skin ---

TEST_F(Rig, TheFireGunShootsEveryTenthOfASecondWhileHeld) {
    Build();
    eng::GameObject& gun = rt->scene().CreateObject("Gun");
    gun.transform().SetPosition({0, 5, 0});
    gun.transform().SetRotation(eng::Euler(-90, 0, 0));  // up, into nothing
    Fire& f = gun.AddComponent<Fire>();
    f.bullet = eng::Assets::Get<eng::Template>("levels/shooter/player-bullet");
    f.bulletTransform = eng::Ref<eng::GameObject>(gun);
    f.weaponRpm = 5;  // not read
    Frames(1);
    Down({20, 20});
    Frames(60);  // one second held: a bullet at most every 0.1 s
    const int held = Bullets("PlayerBullet");
    EXPECT_GE(held, 9);
    EXPECT_LE(held, 11);
    Up({20, 20});
    Frames(30);
    EXPECT_EQ(Bullets("PlayerBullet"), held);
}

TEST_F(Rig, TheRifleWearsTheStoredSkinOrKeepsItsOwnLook) {
    for (bool stored : {false, true}) {  // nothing stored yet, then the skin
        SetUp();
        if (stored) {
            ASSERT_TRUE(weapons::StoreSkin("tex/camo/tiger"));
        }
        ComponentOf(doc, "player", "CharacterControl")["weaponParts"] = {{{"ref", "laser"}}};
        eng::log::Capture log;
        Build();
        auto tex = Obj("Laser").GetComponent<eng::MeshRenderer>()->material().mainTexture();
        if (stored) {
            ASSERT_TRUE(tex);
            EXPECT_EQ(eng::Assets::IdOf(tex.get()), "tex/camo/tiger");
            EXPECT_EQ(log.Count("stored weapon texture: tex/camo/tiger"), 1);
        } else {
            EXPECT_EQ(log.Count("no stored weapon texture"), 1);
        }
        // The rest of the set-up ran either way: the soldier runs.
        Frames(3);
        EXPECT_NEAR(body().velocity().z, 3.f, 1e-4f);
        TearDown();
    }
}
