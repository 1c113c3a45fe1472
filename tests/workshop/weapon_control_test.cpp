// WeaponControl on a small range: holding, releasing, the countdown, shots,
// the animator parameters, the hint, the heat glow and the stored skin.
#include "minigames/workshop/weapon_control.h"

#include "minigames/workshop/range_props.h"

#include "platform/anim/animator.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/widgets.h"
#include "tests/workshop/workshop_fixture.h"
#include "weapons/stored_skin.h"

namespace {

// Builds a small firing range in code, then drives it with touches and simulated time and reads
// back the bar, heat, countdown, shots and game state. Make adds the scene and finds the weapon
// and its bar; the tests then alternate Hold, Release and Frames or Seconds. The last tests add a
// heat halo or a target, and the target test fires shot templates directly, without the weapon.
// Tests that loop over cases call SetUp and TearDown themselves, so each case starts from a fresh
// scene.
class FiringRange : public WorkshopScene {
protected:
    // The range: bar, timer and hint on a canvas, a weapon with a barrel,
    // muzzle, smoke and one part. Call after changing the fields below.
    void Make(int weaponId = 1, float rpm = 0.1f, int levelIndex = 0) {
        // The level index goes in before the weapon is built, so its components find the right
        // level from their first frame.
        rt->scene().FindObjectOfType<LevelManager>()->currentLevelIndex = levelIndex;
        // The refs join objects by id: the weapon's bar, timer, smoke, muzzle, parts and hint all
        // point at nodes of this same text. Timer and smoke start inactive, so a test that sees
        // them active knows the weapon switched them on.
        Build(R"({"objects": [
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"id": "barGO", "name": "BarGO", "children": [
              {"id": "bar", "name": "Bar", "components": [{"type": "UIRect"}, {"type": "Image", "fillAmount": 0}]}]},
            {"id": "timerGO", "name": "TimerGO", "active": false, "children": [
              {"id": "timerText", "name": "TimerText", "components": [{"type": "UIRect"}, {"type": "Text", "text": ""}]}]},
            {"id": "hint", "name": "Hint", "components": [{"type": "UIRect"}]}]},
          {"name": "Weapon", "components": [
            {"type": "WeaponControl", "_bulletTransform": {"ref": "muzzle"}, "bullet": "levels/firingrange/shot-rifle",
             "powerBar": {"ref": "bar", "component": "Image"}, "powerBarGameobj": {"ref": "barGO"},
             "smokeEffect": {"ref": "smoke"}, "weaponRPM": )" + std::to_string(rpm) + R"(,
             "timeCounterText": {"ref": "timerText", "component": "Text"}, "timerGameobj": {"ref": "timerGO"},
             "weaponId": )" + std::to_string(weaponId) + R"(, "weaponParts": [{"ref": "body"}, {"ref": "barrel"}],
             "tutorial": {"ref": "hint"}},
            {"type": "Animator"}],
           "children": [
            {"id": "body", "name": "Body", "components": [{"type": "MeshRenderer", "mesh": "weapon/rifle/body",
              "material": "levels/firingrange/gun"}]},
            {"id": "barrel", "name": "Barrel", "tag": "Barrel", "components": [{"type": "MeshRenderer",
              "mesh": "weapon/rifle/barrel", "material": "levels/firingrange/gun-barrel"}]},
            {"id": "muzzle", "name": "Muzzle", "position": [1.2, 0.1, 0]},
            {"id": "smoke", "name": "Smoke", "active": false}]}]})");
        // Both pointers belong to the scene that was just built, so Make has to run again after
        // every SetUp before they are used.
        wc = rt->scene().FindObjectOfType<WeaponControl>();
        bar = Get("Bar").GetComponent<eng::Image>();
        ASSERT_TRUE(wc && bar);
    }
    eng::Material& BarrelMaterial() { return Get("Barrel").GetComponent<eng::MeshRenderer>()->material(); }
    bool TimerShown() { return Get("TimerGO").activeSelf(); }
    std::string TimerText() { return Get("TimerText").GetComponent<eng::Text>()->text; }
    eng::Animator& Anim() { return *Get("Weapon").GetComponent<eng::Animator>(); }

    WeaponControl* wc = nullptr;
    eng::Image* bar = nullptr;
};

// Holding fills the bar by 0.09 per second, so a win is due after 1 / 0.09 = 11.11 s. At 120 fps
// that is about 1334 frames, within the loop's cap of 2000, which stops a run that never wins.
TEST_F(FiringRange, ElevenSecondsOfHoldingWinAtAnyFrameRate) {
    for (float rate : {30.f, 60.f, 120.f}) {
        SetUp();
        dt = 1.f / rate;
        Make();
        Hold({540, 900});
        int frames = 0;
        while (state() != GameManager::GameState::Win && frames < 2000) Frames(1), ++frames;
        const float t = frames * dt;
        // A win can only fall on a frame, so the tolerance is two frames of the rate under test.
        EXPECT_NEAR(t, 1.f / 0.09f, 2 * dt) << rate << " fps";
        EXPECT_TRUE(wc->ended());
        EXPECT_FALSE(Get("BarGO").activeSelf());
        // The barrel glows red with its heat (which stops just above 1).
        EXPECT_TRUE(BarrelMaterial().IsKeywordEnabled("_EMISSION"));
        const eng::Color e = BarrelMaterial().GetColor("_EmissionColor");
        EXPECT_NEAR(e.r, wc->heat(), 1e-6);
        EXPECT_EQ(e.g, 0.f);
        EXPECT_NEAR(e.a, wc->heat(), 1e-6);
        EXPECT_GT(wc->heat(), 0.99f);
        // Heat may pass 1 by the step of one last frame: at 30 fps that is 0.09 / 30 = 0.003.
        EXPECT_LT(wc->heat(), 1.f + 0.09f * dt + 1e-5f);
        TearDown();
    }
    // The loop ended with a TearDown, and the test framework will call it once more, so a scene is
    // set up again for that call.
    SetUp();
}

// Worked numbers: 5 s of holding gives 5 * 0.09 = 0.45, and 2 s of release takes off 0.1 per
// second, leaving 0.25. The next hold adds to that remainder instead of starting from zero.
TEST_F(FiringRange, AReleaseDrainsAndTheNextHoldResumesFromThere) {
    Make();
    Hold({540, 900});
    Seconds(5);
    EXPECT_NEAR(bar->fillAmount(), 0.45f, 0.003f);
    EXPECT_NEAR(wc->heat(), 0.45f, 0.003f);
    Release();
    Seconds(2);
    EXPECT_NEAR(bar->fillAmount(), 0.25f, 0.004f);
    EXPECT_NEAR(wc->heat(), 0.25f, 0.004f);
    EXPECT_TRUE(Get("Smoke").activeSelf());  // cooling
    Hold({540, 900});
    Frames(2);
    EXPECT_FALSE(Get("Smoke").activeSelf());
    Seconds(1);
    EXPECT_NEAR(bar->fillAmount(), 0.25f + 0.09f * (1 + 2 * dt), 0.004f);
    // Cooling stops just below 0; the glow never goes negative.
    Release();
    // The bar and heat stand near 0.34, so 8 s at 0.1 per second is more than enough to cool down
    // fully. The smoke shows only during cooling and must be off again by then.
    Seconds(8);
    EXPECT_LT(wc->heat(), 0.f);
    EXPECT_FALSE(Get("Smoke").activeSelf());
    EXPECT_EQ(BarrelMaterial().GetColor("_EmissionColor"), eng::Color(0, 0, 0, 0));
}

TEST_F(FiringRange, TheIdleCountdownShowsItsLastFiveSecondsAndLoses) {
    Make();
    eng::log::Capture log;
    // The countdown starts at 15, so 5.1 s are left here and the timer is still hidden; 0.2 s
    // later 4.9 s are left and it reads "5".
    Seconds(9.9f);
    EXPECT_FALSE(TimerShown());
    Seconds(0.2f);
    EXPECT_TRUE(TimerShown());
    EXPECT_EQ(TimerText(), "5");
    // A touch puts it back to 15 and hides it.
    Hold({540, 900});
    Frames(1);
    EXPECT_EQ(wc->countdown(), 15.f);
    EXPECT_FALSE(TimerShown());
    Release();
    Frames(1);
    // With the released frame before it, this makes just under 15 s since the touch, so the game
    // must still be running; the next 0.2 s carry it past the end.
    Seconds(14.9f);
    EXPECT_NE(state(), GameManager::GameState::Dead);
    EXPECT_EQ(log.Count("burda"), 0);
    Seconds(0.2f);
    EXPECT_EQ(state(), GameManager::GameState::Dead);
    // The message may be logged more than once, while the failure event below has to come exactly
    // once.
    EXPECT_GE(log.Count("burda"), 1);
    EXPECT_FALSE(Get("BarGO").activeSelf());
    EXPECT_FALSE(TimerShown());
    EXPECT_EQ(events->fails, 1);
    // The last text shown was "0", never "-0".
    EXPECT_EQ(TimerText(), "0");
}

TEST_F(FiringRange, NoLossAfterAWin) {
    Make();
    Hold({540, 900});
    // Just past the 11.11 s that a win takes.
    Seconds(11.2f);
    ASSERT_EQ(state(), GameManager::GameState::Win);
    eng::log::Capture log;
    Release();
    // Longer than the 15 s that would lose an undecided game.
    Seconds(20);
    EXPECT_EQ(state(), GameManager::GameState::Win);
    EXPECT_EQ(log.Count("burda"), 0);
    EXPECT_EQ(wc->countdown(), 15.f);  // stands still
    EXPECT_LT(bar->fillAmount(), 1.f);  // the hidden bar drained
    // A later hold neither refills it nor fires.
    const int shots = wc->shotsFired();
    Hold({540, 900});
    Seconds(1);
    EXPECT_EQ(wc->shotsFired(), shots);
    EXPECT_EQ(events->completes, 1);
    EXPECT_EQ(events->fails, 0);
}

// The weaponRPM value acts as a delay in seconds between shots, not as a rate: a larger value
// gives fewer shots.
TEST_F(FiringRange, AtMostOneShotPerFrameAndPerDelay) {
    // Held for 2 s at 60 fps = 120 frames. A shot needs the delay to have
    // passed strictly, so a 0.1 s delay fires every 6th or 7th frame.
    struct Case {
        float rpm;
        // With no delay every frame fires, giving 120. At 0.1 s the gap is 6 or 7 frames, so 120 /
        // 6 = 20 and 120 / 7 = 17 bound the count. A delay of 5 s outlasts the hold, leaving only
        // the first shot.
        int min, max;
    } cases[] = {{0.f, 120, 120}, {0.1f, 17, 20}, {0.25f, 7, 8}, {5.f, 1, 1}};
    for (const Case& c : cases) {
        SetUp();
        Make(1, c.rpm);
        Hold({540, 900});
        Frames(120);
        EXPECT_GE(wc->shotsFired(), c.min) << "weaponRPM " << c.rpm;
        EXPECT_LE(wc->shotsFired(), c.max) << "weaponRPM " << c.rpm;
        EXPECT_LE(wc->shotsFired(), 120);
        // The next shot is due weaponRPM after the last one.
        EXPECT_GT(wc->nextShotTime(), eng::Time::time() - dt);
        TearDown();
    }
    SetUp();
}

TEST_F(FiringRange, ShotsLeaveTheMuzzleWithTheIdentityRotation) {
    Make(1, 1.f);
    // Turning the weapon swings its child muzzle from x = 1.2 to 1.2 * cos 60 = 0.6, so a shot
    // placed from the unturned position would miss the check below.
    Get("Weapon").transform().SetEulerAngles({0, -60, 0});
    Hold({540, 900});
    Frames(1);
    ASSERT_EQ(wc->shotsFired(), 1);
    eng::GameObject* shot = rt->scene().Find("Shot");
    ASSERT_TRUE(shot);
    // Its flight is its own world-space velocity (the template's), not the muzzle's direction.
    EXPECT_NEAR(shot->transform().position().x, Get("Muzzle").transform().position().x, 0.01f);
}

TEST_F(FiringRange, AnimatorParameterTrueWhileHeldFalseOnTheFirstRelease) {
    struct Case {
        int id;
        const char* param;
    } cases[] = {{1, "Machinegun"}, {2, "Shotgun"}, {3, "Rifle"}, {0, nullptr}, {4, nullptr}};
    for (const Case& c : cases) {
        SetUp();
        Make(c.id);
        Frames(1);  // the first frame is released: false is written
        // Clears all three by hand, so that a true seen after the hold can only have been written
        // during it.
        for (const char* p : {"Machinegun", "Shotgun", "Rifle"}) Anim().SetBool(p, false);
        Hold({540, 900});
        Frames(3);
        // Every id fires, heats and fills.
        EXPECT_GT(wc->shotsFired(), 0);
        EXPECT_GT(bar->fillAmount(), 0.f);
        EXPECT_GT(wc->heat(), 0.f);
        for (const char* p : {"Machinegun", "Shotgun", "Rifle"})
            EXPECT_EQ(Anim().GetBool(p), c.param && std::string(p) == c.param) << c.id << " " << p;
        if (c.param) {
            // Overwrites the parameter during the hold; the weapon must put it back in the very
            // next frame.
            Anim().SetBool(c.param, false);
            Frames(1);
            EXPECT_TRUE(Anim().GetBool(c.param)) << "set on every held frame";
            Release();
            Frames(1);
            EXPECT_FALSE(Anim().GetBool(c.param));
            // The reverse check after the release: a true set by hand has to survive, because the
            // weapon no longer writes the parameter.
            Anim().SetBool(c.param, true);
            Frames(5);
            EXPECT_TRUE(Anim().GetBool(c.param)) << "false is written only on the first released frame";
        }
        TearDown();
    }
    SetUp();
}

TEST_F(FiringRange, TheHintHidesAtTheFirstTouchOnlyUpToIndexSeven) {
    // 7 and 8 sit on either side of the limit: at 7 the first touch hides the hint, at 8 it stays.
    for (int index : {0, 7, 8}) {
        SetUp();
        Make(1, 0.1f, index);
        Frames(5);
        EXPECT_TRUE(Get("Hint").activeSelf());
        Hold({540, 900});
        Frames(1);
        EXPECT_EQ(Get("Hint").activeSelf(), index > 7) << "level index " << index;
        TearDown();
    }
    SetUp();
}

TEST_F(FiringRange, TheStoredSkinDressesThePartsAndABadRecordKeepsTheirLook) {
    // One usable record, then three cases that must leave the look alone: nothing stored, a path
    // that is no game texture, and text that doesn't parse.
    const std::string stored[] = {"{\"mainTexture\":\"tex/camo/tiger\"}", "", "{\"mainTexture\":\"/etc/passwd\"}",
                                  "not json"};
    for (const std::string& record : stored) {
        SetUp();
        // Stored before Make, because the weapon reads the record as it starts up.
        if (!record.empty()) eng::Preferences::Get().SetString(weapons::kWeaponTextureKey, record);
        Make();
        Frames(1);
        const bool good = record.find("tiger") != std::string::npos;
        for (const char* part : {"Body", "Barrel"}) {
            // Compares asset ids taken from the texture actually drawn, so both the replaced and
            // the kept look can be named.
            const std::string id =
                eng::Assets::IdOf(Get(part).GetComponent<eng::MeshRenderer>()->drawMaterial()->mainTexture().get());
            EXPECT_EQ(id, good ? "tex/camo/tiger" : "weapon/clean") << record << " " << part;
        }
        // The rest of the first frame happens either way.
        EXPECT_TRUE(BarrelMaterial().IsKeywordEnabled("_EMISSION")) << record;
        EXPECT_EQ(wc->barrelObject(), &Get("Barrel"));
        TearDown();
    }
    SetUp();
}

}  // namespace

namespace {

TEST_F(FiringRange, TheHeatHaloFollowsTheBarrelsGlow) {
    Make();
    Build(R"({"objects": [{"name": "Halo", "components": [
      {"type": "MeshRenderer", "mesh": "primitive/capsule/0.08x1", "material": "levels/firingrange/heat"},
      {"type": "HeatGlow", "embers": {"ref": "embers"}, "embersAt": 0.5}],
      "children": [{"id": "embers", "name": "Embers", "active": false}]}]})");
    auto* halo = Get("Halo").GetComponent<eng::MeshRenderer>();
    // The barrel came from the earlier Build in Make, so the halo is linked to its renderer here,
    // before any frame runs.
    Get("Halo").GetComponent<HeatGlow>()->source = Get("Barrel").GetComponent<eng::MeshRenderer>();
    Frames(2);
    EXPECT_FALSE(halo->enabled());  // cold
    Hold({540, 900});
    Seconds(7);  // heat 0.63
    EXPECT_TRUE(halo->enabled());
    EXPECT_NEAR(halo->material().color().a, wc->heat(), 0.02f);
    EXPECT_TRUE(Get("Embers").activeSelf());
    Release();
    Seconds(7);
    EXPECT_FALSE(halo->enabled());
    EXPECT_FALSE(Get("Embers").activeSelf());
}

}  // namespace

namespace {

// The plate lies on the line of fire: 22 degrees right of +Z gives x = 3 * tan 22 = 1.21 at z = 3,
// close to its centre at 1.2. Each shot is made facing -90 degrees, so hitting the plate shows
// that the rotation has no effect on the flight.
TEST_F(FiringRange, ShotsHitTargetsThatKeepHolesFallAndRiseAgain) {
    // A rifle shot flies at its own world velocity (the range's line of fire, 22 degrees right of +Z)
    // whatever rotation it is made with.
    Build(R"({"objects": [{"name": "Plate", "position": [1.2, 0.6, 3], "rotation": [0, 22, 0], "components": [
      {"type": "BoxCollider", "size": [1.6, 1.6, 0.05]},
      {"type": "RangeTarget", "hitsToFall": 3, "fallEuler": [-80, 0, 0], "riseDelay": 0.5,
       "hole": "levels/firingrange/fx-hole", "impact": "levels/firingrange/fx-spark", "maxHoles": 2}]}]})");
    auto shot = eng::Assets::Get<eng::Template>("levels/firingrange/shot-rifle");
    ASSERT_TRUE(shot);
    auto* target = Get("Plate").GetComponent<RangeTarget>();
    for (int i = 0; i < 3; ++i) {
        eng::Instantiate(*shot, {0, 0.6f, 0}, eng::Euler(0, -90, 0));
        // Six frames let each shot cover the roughly 3.2 units to the plate before the next is
        // made.
        Frames(6);
    }
    EXPECT_EQ(target->totalHits(), 3);
    // The third hit exceeds maxHoles and also reaches hitsToFall, so one hole is dropped and the
    // plate goes down together.
    EXPECT_EQ(target->holeCount(), 2u);  // the oldest went
    EXPECT_TRUE(target->down());
    EXPECT_EQ(target->falls(), 1);
    // Covers the 0.5 s riseDelay and the movement back up; rising clears the holes and the hits
    // counted towards the next fall.
    Seconds(1.2f);
    EXPECT_FALSE(target->down());
    EXPECT_EQ(target->holeCount(), 0u);
    EXPECT_EQ(target->hits(), 0);
    // Shots end on their own when they meet nothing.
    Get("Plate").SetActive(false);
    // With the plate inactive nothing stops this shot, so it has to be present after one frame and
    // gone 0.6 s later by its own doing.
    eng::Instantiate(*shot, {0, 0.6f, 0}, eng::Euler(0, 0, 0));
    Frames(1);
    EXPECT_TRUE(rt->scene().Find("Shot"));
    Seconds(0.6f);
    EXPECT_FALSE(rt->scene().Find("Shot"));
}

}  // namespace
