// The cartridge level's steps on a small bench: the type draw, the powder
// tap, the lever, the drops and the end step, with the pointer driven
// through the input system and the scene's designer tweens calling the
// level's operations by name.
#include <set>

#include "cartridge_fixture.h"

using namespace eng;
using cartridge_test::Bench;

namespace {

class CartridgeSteps : public Bench {};

int ActiveCount(const std::vector<GameObject*>& objs) {
    int n = 0;
    for (GameObject* o : objs) n += o->activeSelf() ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(CartridgeSteps, TheTypeIsOneIndexInAllThreeLists) {
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        rt->NewEmptyScene("bench");
        doc = cartridge_test::ReadBench();
        Build(seed);
        Frames();
        const int k = player->randomValue();
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 4);
        seen.insert(k);
        std::vector<GameObject*> heads, cases, wholes;
        for (int t = 0; t < 4; ++t) {
            heads.push_back(&Any("m" + std::to_string(t)));
            cases.push_back(&Any("k" + std::to_string(t)));
            wholes.push_back(&Any("w" + std::to_string(t)));
        }
        EXPECT_TRUE(heads[k]->activeSelf() && cases[k]->activeSelf()) << "seed " << seed;
        EXPECT_EQ(ActiveCount(heads) + ActiveCount(cases) + ActiveCount(wholes), 2) << "seed " << seed;

        // Called by name, as the scene's tween events do.
        std::string error;
        ASSERT_TRUE(Registry::Get().Call(*player, "CloseAndOpen", {}, &error)) << error;
        EXPECT_TRUE(wholes[k]->activeSelf()) << "seed " << seed;
        EXPECT_EQ(ActiveCount(heads) + ActiveCount(cases) + ActiveCount(wholes), 1) << "seed " << seed;
    }
    EXPECT_EQ(seen.size(), 4u) << "every type turns up over 24 seeds";
}

TEST_F(CartridgeSteps, TheFirstPressPoursAndASecondPressInStepZeroDoesNothing) {
    Build();
    Frames();
    Tap(Nowhere());
    EXPECT_TRUE(player->clicked0);
    EXPECT_FALSE(Any("t1").activeSelf());
    EXPECT_TRUE(Any("t2").activeSelf());
    EXPECT_TRUE(TweensPlaying("Barut")) << "tween id \"1\" plays";

    Seconds(1.f);
    Tap(Nowhere());  // ignored: clicked0 is set
    Seconds(1.8f);   // about 2.9 s after the first press
    EXPECT_EQ(player->i, 0);
    EXPECT_TRUE(Any("Stream").activeSelf());

    Seconds(0.6f);  // past 3.3 s: the stream is off, the powder has turned, step 1 began
    EXPECT_EQ(player->i, 1);
    EXPECT_FALSE(Any("Stream").activeSelf());

    Seconds(2.f);  // a second chain would have counted again by now
    EXPECT_EQ(player->i, 1);
    Transform& powder = Any("Barut").transform();
    EXPECT_NEAR(glm::distance(powder.position(), Vec3(-50, 0, 0)), 0.f, 1e-3f);
    EXPECT_NEAR(powder.eulerAngles().y, 270.f, 0.01f);
}

// A press on the lever while i is 0 is the powder tap when it is the first
// press, and nothing otherwise.
TEST_F(CartridgeSteps, ALeverPressInStepZero) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "first press on the lever" : "lever pressed second");
        rt->NewEmptyScene("bench");
        doc = cartridge_test::ReadBench();
        Build();
        Frames();
        if (!first) Tap(Nowhere());
        Seconds(0.5f);
        Tap(ScreenOf("Lever"));
        EXPECT_TRUE(player->clicked0);
        EXPECT_FALSE(player->clicked1);
        EXPECT_TRUE(Any("Lever").GetComponent<BoxCollider>()->enabled());
        EXPECT_FALSE(TweensPlaying("Lever"));
        EXPECT_TRUE(Any("t2").activeSelf());
    }
}

TEST_F(CartridgeSteps, TheLeverPlaysItsTweensWhoseEventsOpenStepTwo) {
    Build();
    Frames();
    Tap(Nowhere());
    ASSERT_TRUE(RunUntil([&] { return player->i == 1; }, 5.f));
    const int k = player->randomValue();

    Tap(ScreenOf("Lever"));
    EXPECT_TRUE(player->clicked1);
    EXPECT_FALSE(Any("t2").activeSelf());
    EXPECT_FALSE(Any("Lever").GetComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(TweensPlaying("Lever"));
    EXPECT_TRUE(TweensPlaying("UstParca"));
    EXPECT_EQ(player->i, 1);

    Seconds(1.2f);  // both lever tweens have ended: CloseAndOpen, tutorialtext, IncreaseI
    EXPECT_EQ(player->i, 2);
    EXPECT_TRUE(Any("t3").activeSelf());
    EXPECT_TRUE(Any("w" + std::to_string(k)).activeSelf());
    EXPECT_FALSE(Any("m" + std::to_string(k)).activeSelf());

    // A second press on the lever, even with its collider back on, does nothing.
    Any("Lever").GetComponent<BoxCollider>()->SetEnabled(true);
    Tap(ScreenOf("Lever"));
    Seconds(1.2f);
    EXPECT_EQ(player->i, 2);
    EXPECT_FALSE(TweensPlaying("Lever"));
}

TEST_F(CartridgeSteps, HoldingDropsOnlyInStepTwoAndEachCartridgeOnce) {
    log::Capture logs;
    Build();
    Frames();
    GameObject& first = Any("Cartridge0");
    // Held over a cartridge from the first press through steps 0 and 1.
    Hold(ScreenOf("Cartridge0"));
    ASSERT_TRUE(RunUntil([&] { return player->i == 1; }, 5.f));
    Seconds(0.5f);
    EXPECT_EQ(player->count, 0);
    EXPECT_TRUE(first.CompareTag("Bullet"));
    EXPECT_TRUE(first.GetComponent<Rigidbody>()->isKinematic);
    Release();
    Frames();
    Tap(ScreenOf("Lever"));
    ASSERT_TRUE(RunUntil([&] { return player->i == 2; }, 3.f));

    // Over a collider that is not a cartridge: nothing.
    Hold(ScreenOf("Plate"));
    Frames(10);
    EXPECT_EQ(player->count, 0);

    // Over a cartridge for many frames: it drops once.
    const Vec3 where = first.transform().position();
    Hold(ScreenOf(where));
    Frames(10);
    EXPECT_EQ(player->count, 1);
    EXPECT_TRUE(first.CompareTag("Untagged"));
    EXPECT_EQ(first.transform().parent(), nullptr);
    EXPECT_FALSE(first.GetComponent<Rigidbody>()->isKinematic);
    EXPECT_EQ(logs.Count(LogLevel::Info, "Vibrated Start. Intensity: Soft"), 1);

    // Sweeping on to the next one drops it too, one per frame.
    Hold(ScreenOf("Cartridge1"));
    Frames();
    Hold(ScreenOf("Cartridge2"));
    Frames();
    EXPECT_EQ(player->count, 3);
    EXPECT_EQ(logs.Count(LogLevel::Info, "Vibrated Start. Intensity: Soft"), 3);
}

// The drop sets the speed while the body is still kinematic; the cartridge
// must still leave at 10 units per second, not from rest.
TEST_F(CartridgeSteps, ADroppedCartridgeFallsAtTenUnitsPerSecond) {
    Build();
    PlayToStepTwo();
    GameObject& c = Any("Cartridge3");
    const float y0 = c.transform().position().y;
    Hold(ScreenOf("Cartridge3"));
    Frames();
    ASSERT_EQ(player->count, 1);
    Release();
    Frames(6);  // five physics steps: 0.1 s at about 10 units/s, plus a little gravity
    const float fell = y0 - c.transform().position().y;
    EXPECT_GT(fell, 0.9f);
    EXPECT_LT(fell, 1.3f);
    EXPECT_LT(c.GetComponent<Rigidbody>()->velocity().y, -10.f);
}

TEST_F(CartridgeSteps, TheTwentyFifthDropStartsTheEndStepOnTheNextFrame) {
    Build(1, true);
    PlayToStepTwo();
    player->count = 23;
    Hold(ScreenOf("Cartridge0"));
    Frames();
    ASSERT_EQ(player->count, 24);
    Frames(3);
    EXPECT_FALSE(TweensPlaying("Kutu")) << "24 drops do not end the level";

    Hold(ScreenOf("Cartridge1"));
    Frames();
    ASSERT_EQ(player->count, 25);
    EXPECT_FALSE(TweensPlaying("Kutu")) << "the end step runs before the drop of the same frame";
    Frames();
    EXPECT_TRUE(TweensPlaying("Kutu"));
    Release();

    // Won about three seconds after the drop, when the first lower-part tween ends.
    Seconds(2.8f);
    EXPECT_EQ(GameManager::Instance->state, GameManager::GameState::Play);
    Seconds(0.4f);
    EXPECT_EQ(GameManager::Instance->state, GameManager::GameState::Win);
    EXPECT_NEAR(glm::length(Any("AltParca").transform().position()), 0.f, 0.05f);
    EXPECT_EQ(Preferences::Get().GetInt("currentLevel", 0), 1);
    Seconds(2.f);  // the later tweens win again, to no effect
    EXPECT_EQ(Preferences::Get().GetInt("currentLevel", 0), 1);
}

TEST_F(CartridgeSteps, ControlFalseFreezesTapsAndDropsButNotTheEndStep) {
    Build(1, true);
    Frames();
    std::string error;
    ASSERT_TRUE(Registry::Get().Call(*player, "Control", false, &error)) << error;
    Tap(Nowhere());
    EXPECT_FALSE(player->clicked0);
    ASSERT_TRUE(Registry::Get().Call(*player, "Control", true, &error)) << error;

    Tap(Nowhere());
    ASSERT_TRUE(RunUntil([&] { return player->i == 1; }, 5.f));
    Tap(ScreenOf("Lever"));
    ASSERT_TRUE(RunUntil([&] { return player->i == 2; }, 3.f));

    player->Control(false);
    Hold(ScreenOf("Cartridge0"));
    Frames(10);
    EXPECT_EQ(player->count, 0);
    EXPECT_TRUE(Any("Cartridge0").CompareTag("Bullet"));
    Release();

    player->count = 25;
    Frames(2);
    EXPECT_TRUE(TweensPlaying("Kutu"));
    Seconds(3.5f);
    EXPECT_EQ(GameManager::Instance->state, GameManager::GameState::Win);
}

TEST_F(CartridgeSteps, WithoutIncreaseIStepTwoNeverBegins) {
    for (auto& tween : FindById(doc, "lever")->at("components")) {
        if (!tween.contains("onComplete")) continue;
        auto& calls = tween["onComplete"];
        for (size_t c = calls.size(); c-- > 0;)
            if (calls[c]["call"] == "IncreaseI") calls.erase(c);
    }
    Build();
    Frames();
    Tap(Nowhere());
    ASSERT_TRUE(RunUntil([&] { return player->i == 1; }, 5.f));
    Tap(ScreenOf("Lever"));
    Seconds(3.f);
    EXPECT_EQ(player->i, 1);
    EXPECT_TRUE(Any("t3").activeSelf()) << "the other events still ran";
    Hold(ScreenOf("Cartridge0"));
    Frames(20);
    EXPECT_EQ(player->count, 0);
}

// Missing scene data: one clear error line naming what is missing, no crash,
// and the level goes on as far as the data allows.
TEST_F(CartridgeSteps, MissingDataIsAnErrorLineNotACrash) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        const char* fragment;  // in the error line
        // After playing as far as possible: what must hold.
        std::function<void(Bench&, YPlayer&)> check;
    };
    const std::vector<Case> cases = {
        {"lists shorter than four",
         [](nlohmann::json& d) {
             auto& yp = FindById(d, "player")->at("components")[0];
             yp["Mermi"] = nlohmann::json::array({{{"ref", "m0"}}});
             yp["Butun"] = nlohmann::json::array();
         },
         "YPlayer.Mermi holds 1 entries",
         [](Bench&, YPlayer& p) { EXPECT_EQ(p.i, 2) << "the level still plays"; }},
        {"a powder with five children",
         [](nlohmann::json& d) { FindById(d, "powder")->at("children").erase(5); },
         "child 5 (the powder stream) is missing", [](Bench&, YPlayer& p) { EXPECT_EQ(p.i, 2); }},
        {"a lever without a box collider",
         [](nlohmann::json& d) {
             FindById(d, "lever")->at("components")[0] = {{"type", "SphereCollider"}, {"radius", 0.5}};
         },
         "'Lever' has no BoxCollider", [](Bench&, YPlayer& p) { EXPECT_EQ(p.i, 2); }},
        {"a cartridge without a rigid body",
         [](nlohmann::json& d) { FindById(d, "b0")->at("components").erase(0); },
         "'Cartridge0' is tagged \"Bullet\" but has no Rigidbody",
         [](Bench& b, YPlayer& p) {
             EXPECT_EQ(p.count, 0);
             (void)b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt->NewEmptyScene("bench");
        doc = cartridge_test::ReadBench();
        c.edit(doc);
        log::Capture logs;
        Build();
        Frames();
        Tap(Nowhere());
        ASSERT_TRUE(RunUntil([&] { return player->i == 1; }, 5.f));
        Tap(ScreenOf("Lever"));
        ASSERT_TRUE(RunUntil([&] { return player->i == 2; }, 3.f));
        Hold(ScreenOf("Cartridge0"));
        Frames(5);
        Release();
        Frames();
        EXPECT_TRUE(logs.Contains(LogLevel::Error, c.fragment));
        int errorsNamingIt = 0;
        for (const LogLine& l : logs.lines())
            if (l.level == LogLevel::Error && l.text.find(c.fragment) != std::string::npos) ++errorsNamingIt;
        EXPECT_EQ(errorsNamingIt, 1) << "reported once, not every frame";
        c.check(*this, *player);
    }
}
