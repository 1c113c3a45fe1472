// The game frame through the real main scene, with small test levels in its
// list: level choice, win and lose, progress, analytics, panels and reloads.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>

#include "frame/game_manager.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "frame/register.h"
#include "frame/stage_manager.h"
#include "frame/ui_manager.h"
#include "frame_test_support.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/runtime/runtime.h"
#include "platform/services/analytics.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "platform/input/input.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

using namespace eng;
using State = GameManager::GameState;

namespace {

// Gives each test fresh services and a runtime, but no scene: a test first stores any progress it
// needs, then calls Load, then Step. Loading alone does not start the level; the first frame does.
class FrameScene : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterForFrameTests();
        Clock::Reset();
        Preferences::Open({});  // in memory
        Analytics::Reset();
        sink = std::make_shared<RecordingSink>();
        Analytics::AddSink(sink);
        // A fixed seed makes the random level draws the same on each run.
        Random::Seed(7);
        Screen::SetSize(1080, 1920);
        rt = std::make_unique<Runtime>();
    }
    void TearDown() override {
        // The runtime and its scene go first, while the services its components may use are still
        // open.
        rt.reset();
        ReleaseTestInput();
        Analytics::Reset();
        Preferences::Close();
    }

    // Loads scenes/main with `count` test levels (each a root "TestLevel<i>"
    // carrying `behaviour`); `configure` runs after every (re)load.
    void Load(int count, std::function<void(Scene&, LevelManager&)> configure = {},
              const std::string& behaviour = "LevelProbe") {
        levels.clear();
        for (int i = 0; i < count; ++i) levels.push_back(MakeTestLevel(i, behaviour));
        // Runs after the scene is built and before its first frame, so the managers start with the
        // test's list. A reload creates a new LevelManager, which needs the list again. configure
        // is captured by value because the callback outlives this call.
        rt->onSceneLoaded = [this, configure](Scene& s) {
            LevelManager* lm = s.FindObjectOfType<LevelManager>();
            // A failed ASSERT here leaves the callback only; the test itself goes on.
            ASSERT_NE(lm, nullptr);
            lm->levels = levels;
            if (configure) configure(s, *lm);
        };
        std::string err;
        ASSERT_TRUE(rt->LoadScene("scenes/main", err)) << err;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt->Frame(1.f / 60.f);
    }
    // Gives the names reported for one kind, in the order of the calls, so a comparison checks
    // both number and order.
    std::vector<std::string> Events(Progression kind) const {
        std::vector<std::string> out;
        for (auto& c : sink->calls)
            if (c.kind == kind) out.push_back(c.name);
        return out;
    }
    // -1 stands for nothing stored, which tells it apart from a stored 0.
    static int Stored() { return Preferences::Get().GetInt("currentLevel", -1); }
    // Looks the manager up on each call, since a reload replaces it. The instance must exist: a
    // test that removes the UIManager must not call ui().
    static GameManager& gm() { return *GameManager::Instance; }
    static UIManager& ui() { return *UIManager::Instance; }
    // Index of the test level that was instantiated, or -1 (none) / -2 (several).
    int PlayedLevel() const {
        auto probes = rt->scene().FindObjectsOfType<LevelProbe>();
        if (probes.empty()) return -1;
        return probes.size() == 1 ? probes[0]->index : -2;
    }
    // The object shown on a win is the main camera's first child; both must exist when this is
    // called.
    GameObject& Celebration() const { return Camera::main()->transform().GetChild(0).gameObject(); }

    std::unique_ptr<Runtime> rt;
    std::shared_ptr<RecordingSink> sink;
    // Kept by the fixture so that each reload hands the same level assets to the new manager.
    std::vector<std::shared_ptr<Level>> levels;
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(FrameScene, FreshInstallPlaysTheFirstLevelAsLevelOne) {
    Load(3);
    EXPECT_EQ(gm().state, State::Pause);  // before the first frame
    Step();
    EXPECT_EQ(PlayedLevel(), 0);
    EXPECT_EQ(LevelManager::Instance->currentLevelIndex, 0);
    EXPECT_EQ(gm().state, State::Play);
    EXPECT_EQ(Time::targetFrameRate(), 60);
    EXPECT_EQ(sink->initializeCount, 1);
    EXPECT_EQ(Events(Progression::Start), Strings{"Level 1"});
    EXPECT_EQ(ui().levelText->text, "Level 1");
    EXPECT_TRUE(ui().startPanel->activeSelf());
    EXPECT_FALSE(ui().winPanel->activeSelf());

    TapObject("PlayButton");  // the real button, through the pointer
    Step(2);
    EXPECT_FALSE(ui().startPanel->activeSelf());
    EXPECT_EQ(gm().state, State::Play);

    gm().Win();
    // The store counts from zero and the text shows one more, so a stored 1 becomes "Level 2"
    // after the next load. No frame runs between Win and these checks: the effects happen inside
    // the call.
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(Events(Progression::Complete), Strings{"Level 1"});
    EXPECT_TRUE(ui().winPanel->activeInHierarchy());
    EXPECT_EQ(ui().levelText->text, "Level 1");  // written once, not on the win
}

TEST_F(FrameScene, WinEveryFrameStoresShowsAndReportsOnce) {
    // Stored 2 is the third level, hence "Level 3" in the report below.
    Preferences::Get().SetInt("currentLevel", 2);
    Load(3, {}, "WinEveryFrame");
    int celebrations = 0;
    // Counts how often the object is enabled, so a celebration restarted by a later win would show
    // up as a second count.
    Celebration().AddComponent<EnableCounter>().count = &celebrations;
    // The level wins again in each of these frames; progress may still rise only once, from 2 to
    // 3.
    Step(12);
    EXPECT_EQ(gm().state, State::Win);
    EXPECT_EQ(Stored(), 3);
    EXPECT_EQ(Events(Progression::Complete), Strings{"Level 3"});
    EXPECT_EQ(celebrations, 1);
    EXPECT_TRUE(Celebration().activeSelf());
    EXPECT_TRUE(ui().ShowWinPanel());
}

TEST_F(FrameScene, LoseTwiceReportsOnceAndKeepsProgress) {
    // Stored 1 means list index 1 and the name "Level 2".
    Preferences::Get().SetInt("currentLevel", 1);
    Load(3);
    Step();
    gm().Lose();
    gm().Lose();
    Step();
    EXPECT_EQ(gm().state, State::Dead);
    EXPECT_EQ(Events(Progression::Fail), Strings{"Level 2"});
    // A loss leaves the stored progress alone, which is why Continue comes back to the same level.
    EXPECT_EQ(Stored(), 1);
    EXPECT_TRUE(ui().losePanel->activeSelf());
    EXPECT_FALSE(Celebration().activeSelf());

    // Continue after a loss plays the same level again.
    ui().LoseContinueDo();
    Step(2);  // reloaded at the end of the first, started in the second
    EXPECT_EQ(rt->reloads(), 1);
    EXPECT_EQ(PlayedLevel(), 1);
    EXPECT_EQ(Events(Progression::Start), (Strings{"Level 2", "Level 2"}));
}

TEST_F(FrameScene, PastTheEndOfTheListDrawsARandomLevelAndKeepsCounting) {
    // Five levels have indexes 0 to 4, so a stored 5 is the first value past the end.
    Preferences::Get().SetInt("currentLevel", 5);
    Load(5);
    std::set<int> seen;
    for (int round = 0; round < 20; ++round) {
        Step();
        const int index = LevelManager::Instance->currentLevelIndex;
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 5);
        EXPECT_EQ(PlayedLevel(), index);
        // The number follows progress while the index is drawn: round 0 starts as level 6 and
        // stores 6 on the win, round 19 starts as level 25 and stores 25.
        EXPECT_EQ(Events(Progression::Start).back(), LevelEventName(6 + round));
        seen.insert(index);
        gm().Win();
        EXPECT_EQ(Stored(), 6 + round);
        ui().WinContinueDo();
        Step();  // the reload happens at the end of this frame
    }
    // Two different levels in twenty draws are enough to show that the choice is not stuck on one.
    EXPECT_GE(seen.size(), 2u);  // drawn afresh each time
}

TEST_F(FrameScene, PastTheEndOfAOneLevelListRepeatsThatLevel) {
    Preferences::Get().SetInt("currentLevel", 3);
    // With one level there is nothing else to draw, so the choice must allow the level just
    // played. The number still goes from 4 to 5.
    Load(1);
    Step();
    EXPECT_EQ(PlayedLevel(), 0);
    gm().Win();
    ui().WinContinueDo();
    Step(2);
    EXPECT_EQ(PlayedLevel(), 0);
    EXPECT_EQ(ui().levelText->text, "Level 5");
    EXPECT_EQ(Events(Progression::Start), (Strings{"Level 4", "Level 5"}));
}

TEST_F(FrameScene, TestModePlaysTheChosenLevelButNotItsNumber) {
    Load(3, [](Scene&, LevelManager& lm) {
        // Set before the first frame, when the manager chooses its level. The index decides only
        // which level is built; name, text and progress still come from the store.
        lm.testMode = true;
        lm.currentLevelIndex = 2;
    });
    Step();
    EXPECT_EQ(PlayedLevel(), 2);
    EXPECT_EQ(LevelManager::Instance->currentLevelIndex, 2);
    EXPECT_EQ(Events(Progression::Start), Strings{"Level 1"});
    EXPECT_EQ(ui().levelText->text, "Level 1");
    gm().Win();
    // One more than the empty progress, not one more than the chosen index 2.
    EXPECT_EQ(Stored(), 1);
}

TEST_F(FrameScene, SpaceAndBackspaceInOneFrameWinThenLose) {
    Load(2);
    Step();
    PressKeysForOneFrame({Key::Space, Key::Backspace});
    Step();
    // Both keys count because the level was still in play when the frame began. The win is handled
    // first, so Dead is the state that remains, with both panels up and the win's progress kept.
    EXPECT_EQ(gm().state, State::Dead);
    EXPECT_TRUE(ui().winPanel->activeSelf());
    EXPECT_TRUE(ui().losePanel->activeSelf());
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(Events(Progression::Complete), Strings{"Level 1"});
    EXPECT_EQ(Events(Progression::Fail), Strings{"Level 1"});
}

TEST_F(FrameScene, DebugKeysDoNothingOnceTheLevelIsOver) {
    Load(2);
    Step();
    PressKeysForOneFrame({Key::Space});
    Step();
    EXPECT_EQ(gm().state, State::Win);
    // The level ended in an earlier frame, so the key is ignored. This holds for the keys only:
    // calling Lose directly after Win does take effect.
    PressKeysForOneFrame({Key::Backspace});
    Step();
    PressKeysForOneFrame({Key::Space});
    Step();
    EXPECT_EQ(gm().state, State::Win);
    EXPECT_EQ(Events(Progression::Fail), Strings{});
    EXPECT_EQ(Events(Progression::Complete), Strings{"Level 1"});
    EXPECT_EQ(Stored(), 1);
}

TEST_F(FrameScene, LevelTextAndLevelNumberFollowTheStoredProgress) {
    // A negative played is a marker, not an index: the level is drawn at random and the test only
    // asks that one was built.
    struct Case {
        int stored;
        const char* text;
        int played;  // index chosen from a list of 3
    };
    const Case cases[] = {
        {0, "Level 1", 0},
        {4, "Level 5", -3},                 // past the end: random, checked below
        {-3, "Level -2", 0},                // a damaged store plays the first level
        {INT_MAX, "Level 2147483647", -3},  // saturates instead of wrapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Preferences::Get().SetInt("currentLevel", c.stored);
        // The sink lives through the whole loop, so without this the events of the previous case
        // would be compared too.
        sink->calls.clear();
        Load(3);
        Step();
        EXPECT_EQ(ui().levelText->text, c.text);
        EXPECT_EQ(Events(Progression::Start), Strings{std::string(c.text)});
        if (c.played >= 0)
            EXPECT_EQ(PlayedLevel(), c.played);
        else
            EXPECT_GE(PlayedLevel(), 0);
        gm().Win();
        // The sum stops at the largest int: INT_MAX stays INT_MAX, while -3 becomes -2 and 4
        // becomes 5.
        EXPECT_EQ(Stored(), SaturatingAdd(c.stored, 1));
    }
}

TEST_F(FrameScene, AWinPanelLeftActiveSwallowsTheWin) {
    // Begun before Load, so it also catches what is logged while the scene loads and starts.
    log::Capture logs;
    // A panel's flag is taken from its state at start, so the win panel already counts as shown.
    // The later win changes the state but stores, reports and celebrates nothing.
    Load(2, [](Scene&, LevelManager&) { UIManager::Instance->winPanel->SetActive(true); });
    Step();
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "winPanel"));
    gm().Win();
    EXPECT_EQ(gm().state, State::Win);
    EXPECT_EQ(Stored(), -1);  // nothing stored
    EXPECT_EQ(Events(Progression::Complete), Strings{});
    EXPECT_FALSE(Celebration().activeSelf());
}

namespace {
// Counts the presses a level would see.
class PressCounter : public Component {
public:
    int downs = 0;
    // The bool adds 0 or 1 per frame, so a tap is expected to count once however many frames it is
    // held.
    void Update() override { downs += Input::GetMouseButtonDown(0); }
};
}  // namespace

// The main scene's panels as a player meets them with the joystick shown (as
// in the gun cleaning): the store's presses never reach the level and its
// Back button works although it lies over the joystick; the start button's
// press does reach the level; after a win the joystick takes no press.
TEST_F(FrameScene, TheStoreAndTheResultPanelsKeepTheirPressesFromTheLevel) {
    Load(1);
    Step();
    GameObject* stickObject = ui().joyStick ? &ui().joyStick->gameObject() : nullptr;
    ASSERT_NE(stickObject, nullptr);
    stickObject->SetActive(true);
    VirtualJoystick& stick = *ui().joyStick;
    auto& level = rt->scene().CreateObject("Level").AddComponent<PressCounter>();
    // Lets the new counter and the shown joystick go through a frame before the first tap.
    Step();

    TapObject("StoreButton");
    Step(2);
    ASSERT_TRUE(ui().ShowStorePanel());
    EXPECT_EQ(level.downs, 0) << "the Store tap reached the level";
    // Both rectangles are copied while the store is open, so they stay usable after the panels
    // change.
    const Rect back = *Ui::FindRect("CloseButton");
    const Rect stickRect = *Ui::FindRect("Joystick");
    // The test depends on this overlap. If the layout moves, it stops here instead of passing
    // without having tried it.
    ASSERT_TRUE(back.Contains(stickRect.center()) || stickRect.Contains(back.center()))
        << "this scene no longer puts Back over the joystick; pick another spot";
    // Pressed and released by hand instead of through TapObject, so the joystick can be looked at
    // while the pointer is still down.
    InputSystem::Get().SetPointer(true, back.center());
    Step();
    EXPECT_FALSE(stick.isHeld());
    InputSystem::Get().SetPointer(false, back.center());
    Step(2);
    EXPECT_FALSE(ui().ShowStorePanel()) << "Back did not close the store";
    EXPECT_EQ(level.downs, 0);

    TapObject("PlayButton");
    Step(2);
    EXPECT_FALSE(ui().ShowStartPanel());
    // The first press counted so far: the store's taps left the counter at 0.
    EXPECT_EQ(level.downs, 1) << "the start tap is the level's too";

    gm().Win();
    Step();
    // The same spot as the joystick, now under the win panel: the stick must not be held and the
    // count must stay at 1.
    InputSystem::Get().SetPointer(true, stickRect.center());
    Step();
    EXPECT_FALSE(stick.isHeld());
    InputSystem::Get().SetPointer(false, stickRect.center());
    Step(2);
    EXPECT_EQ(level.downs, 1) << "a press under the win panel reached the level";
}

TEST_F(FrameScene, TheStartButtonPlaysEvenAfterAWin) {
    Load(2);
    Step();
    gm().Win();
    // Nobody pressed play, and a win does not hide the start panel, so it is still shown beneath
    // the win panel.
    ASSERT_TRUE(ui().ShowStartPanel());
    // The win panel covers the start button now; its bound call still works.
    Button* play = rt->scene().Find("PlayButton")->GetComponent<Button>();
    ASSERT_NE(play, nullptr);
    play->Click();
    EXPECT_EQ(gm().state, State::Play);
    // Flag and object are checked separately because they can disagree, for instance when the
    // panel is switched directly.
    EXPECT_FALSE(ui().ShowStartPanel());
    EXPECT_FALSE(ui().startPanel->activeSelf());
}

TEST_F(FrameScene, PanelPropertiesActOnlyWhenTheFlagChanges) {
    Load(2, [](Scene&, LevelManager&) { UIManager::Instance->startPanel->SetActive(false); });
    Step();
    int shown = 0;
    // Counts the times the panel is enabled, so a second call with the same value must not switch
    // it again.
    ui().winPanel->AddComponent<EnableCounter>().count = &shown;
    ui().ShowWinPanel(true);
    ui().ShowWinPanel(true);
    EXPECT_EQ(shown, 1);

    // The start panel was inactive at start, so its flag is false; showing it
    // by other means leaves the flag alone, and hiding through the property
    // does nothing.
    EXPECT_FALSE(ui().ShowStartPanel());
    ui().startPanel->SetActive(true);
    ui().ShowStartPanel(false);
    // The flag was already false, so asking for false changed nothing and the panel stays visible.
    EXPECT_TRUE(ui().startPanel->activeSelf());

    // The store panel opens and closes through its scene buttons' calls.
    std::string err;
    // Goes through the registry by name, as a call bound in a scene file does, so the operation
    // must stay registered under this name with a bool argument.
    ASSERT_TRUE(Registry::Get().Call(ui(), "ShowStorePanel", OpArg{true}, &err)) << err;
    EXPECT_TRUE(ui().storePanel->activeSelf());
    ASSERT_TRUE(Registry::Get().Call(ui(), "ShowStorePanel", OpArg{false}, &err)) << err;
    EXPECT_FALSE(ui().storePanel->activeSelf());
}

TEST_F(FrameScene, ASecondManagerOfAKindDestroysItsOwnObject) {
    Load(1);
    Step();
    for (const char* type : {"GameManager", "LevelManager", "StageManager", "UIManager"}) {
        SCOPED_TRACE(type);
        // The four managers share the object "Managers". A newcomer must therefore remove its own
        // object: removing the other one would take all four managers with it.
        Component* original = rt->scene().Find("Managers")->GetComponentByName(type);
        ASSERT_NE(original, nullptr);
        GameObject& intruder = rt->scene().CreateObject(std::string("Second ") + type);
        // intruder dangles once its object is destroyed, so the check after Step uses this handle.
        Ref<GameObject> handle(intruder);
        intruder.AddComponent(type);
        Step();
        EXPECT_FALSE(handle) << "the newcomer's object is gone";
        EXPECT_NE(rt->scene().Find("Managers"), nullptr);
    }
    // Checked after all four rounds: each Instance still points at the first manager and was not
    // taken over or cleared by the newcomer.
    EXPECT_EQ(GameManager::Instance.get(), rt->scene().Find("Managers")->GetComponent<GameManager>());
    EXPECT_EQ(LevelManager::Instance.get(), rt->scene().Find("Managers")->GetComponent<LevelManager>());
    EXPECT_EQ(StageManager::Instance.get(), rt->scene().Find("Managers")->GetComponent<StageManager>());
    EXPECT_EQ(UIManager::Instance.get(), rt->scene().Find("Managers")->GetComponent<UIManager>());
    EXPECT_EQ(Events(Progression::Start).size(), 1u);  // the destroyed GameManager never started
}

TEST_F(FrameScene, AReloadKeepsThePreferencesAndNothingElse) {
    Load(2);
    Step();
    gm().Win();
    Preferences::Get().SetString("note", "kept");
    // The Refs turn false when the old scene's objects go, which shows that nothing was carried
    // over.
    Ref<GameManager> oldManager = GameManager::Instance;
    Ref<GameObject> stray(rt->scene().CreateObject("Stray"));
    Ref<GameObject> oldLevel(rt->scene().Find("TestLevel0"));
    ASSERT_TRUE(oldLevel);

    // Only asks for the reload. The old scene lives until the end of the next frame, so code
    // running in that frame can still use it.
    ui().WinContinueDo();
    EXPECT_TRUE(oldManager) << "the reload waits for the end of the frame";
    Step();
    EXPECT_EQ(rt->reloads(), 1);
    EXPECT_FALSE(oldManager);
    EXPECT_FALSE(stray);
    EXPECT_FALSE(oldLevel);
    ASSERT_TRUE(GameManager::Instance);
    EXPECT_EQ(gm().state, State::Pause);  // a fresh manager, before its first frame
    EXPECT_FALSE(ui().ShowWinPanel());
    // The frame above ended with the new scene loaded but not yet run; this one starts its
    // managers and its level.
    Step();
    EXPECT_EQ(gm().state, State::Play);
    EXPECT_EQ(PlayedLevel(), 1);  // the next level
    EXPECT_EQ(ui().levelText->text, "Level 2");
    EXPECT_FALSE(Celebration().activeSelf());
    EXPECT_EQ(Preferences::Get().GetString("note"), "kept");
    EXPECT_EQ(Stored(), 1);
}

// Scene data left incomplete: the frame logs what is missing and goes on.
TEST_F(FrameScene, MissingPiecesAreLoggedAndTheRestGoesOn) {
    // configure spoils the scene after loading and before its first frame; error is a fragment
    // that must be logged; played is the expected index, or -1 when no level can be built.
    struct Case {
        const char* name;
        int levels;
        std::function<void(Scene&, LevelManager&)> configure;
        const char* error;
        int played;
    };
    const Case cases[] = {
        {"empty list", 0, {}, "levels list is empty", -1},
        {"test index past the list", 2,
         [](Scene&, LevelManager& lm) {
             lm.testMode = true;
             // With two levels the valid indexes are 0 and 1, so 2 is the first one outside.
             lm.currentLevelIndex = 2;
         },
         "outside the levels list", -1},
        {"negative test index", 2,
         [](Scene&, LevelManager& lm) {
             lm.testMode = true;
             lm.currentLevelIndex = -1;
         },
         "outside the levels list", -1},
        {"no camera child", 1,
         [](Scene& s, LevelManager&) { s.Destroy(&Camera::main()->transform().GetChild(0).gameObject()); },
         "has no child 0", 0},
        {"no win panel", 1, [](Scene&, LevelManager&) { UIManager::Instance->winPanel = nullptr; },
         "winPanel", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The win at the end of each case stores 1; without this the next case would start as
        // "Level 2".
        Preferences::Get().DeleteAll();
        sink->calls.clear();
        // Created anew for each case, so a message from an earlier one cannot satisfy the check
        // below.
        log::Capture logs;
        Load(c.levels, c.configure);
        Step();
        EXPECT_EQ(PlayedLevel(), c.played);
        // Play is reached even when no level was built, so a missing piece does not hold up the
        // frame.
        EXPECT_EQ(gm().state, State::Play);
        EXPECT_EQ(Events(Progression::Start), Strings{"Level 1"});
        gm().Win();
        // The second win must add nothing, also in the case where there is no win panel to show
        // that the first one happened.
        gm().Win();
        EXPECT_TRUE(logs.Contains(LogLevel::Error, c.error)) << "expected an error about: " << c.error;
        EXPECT_EQ(Stored(), 1);
        EXPECT_EQ(Events(Progression::Complete), Strings{"Level 1"});
    }
}

TEST_F(FrameScene, WithoutAUIManagerWinAndLoseStillHappenOnce) {
    log::Capture logs;
    // Destroys the component alone and not its object, which the other managers share.
    Load(1, [](Scene& s, LevelManager&) { s.Destroy(UIManager::Instance.get()); });
    Step();
    ASSERT_FALSE(UIManager::Instance);
    // Win and Lose alternate with no panels to mark them as done, so each outcome has to be
    // remembered on its own. Progress rises once, to 1 and not 3, and Dead remains because Lose
    // comes last.
    for (int i = 0; i < 3; ++i) {
        gm().Win();
        gm().Lose();
    }
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(Events(Progression::Complete), Strings{"Level 1"});
    EXPECT_EQ(Events(Progression::Fail), Strings{"Level 1"});
    EXPECT_EQ(gm().state, State::Dead);
    EXPECT_TRUE(Celebration().activeSelf());
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "no UIManager"));
}

TEST_F(FrameScene, TheFixtureLevelFilePlaysInTheMainScene) {
    std::string err;
    std::shared_ptr<Level> fixture = Assets::Get<Level>("levels/fixture", &err);
    ASSERT_TRUE(fixture) << err;
    EXPECT_EQ(fixture->shortName(), "fixture");
    // Asks for no test levels and puts the loaded one in the list instead. The lambda holds its
    // own shared pointer, so the level stays alive for later loads.
    Load(0, [fixture](Scene&, LevelManager& lm) { lm.levels = {fixture}; });
    Step();
    // Compares addresses: the level being played is the very asset that was loaded, not a copy.
    EXPECT_EQ(LevelManager::Instance->playing(), fixture.get());
    EXPECT_NE(rt->scene().Find("FixtureLevel"), nullptr);
}

TEST(LevelFile, BadFilesNameTheFileAndTheKey) {
    // A plain TEST has no fixture, so it registers the types and sets the asset root itself, and
    // puts the root back at the end.
    RegisterForFrameTests();
    data::SetAssetRoot(TA_TEST_DATA);
    struct Case {
        const char* id;
        std::vector<std::string> fragments;  // all in the error; empty = loads
    };
    const Case cases[] = {
        {"levels/fine", {}},
        {"levels/no_template", {"levels/no_template.json", "'LevelGO'", "root template"}},
        {"levels/wrong_type", {"levels/wrong_type.json", "'LevelGO'"}},
        {"levels/unknown_key", {"levels/unknown_key.json", "'Level'", "unknown level key"}},
        {"levels/missing_template",
         {"levels/missing_template.json", "'LevelGO'", "levels/nothing_here.json"}},
        {"levels/broken_template",
         {"levels/broken_template.json", "'LevelGO'", "broken_root.json", "Broken",
          "unknown component type"}},
        {"levels/absent", {"levels/absent.json", "no such asset file"}},
        {"../levels/fine", {"not a valid asset id"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string err;
        std::shared_ptr<Level> level = LoadLevelAsset(c.id, err);
        // No fragments marks a file that should load. It must also have its template resolved,
        // which is an asset with an id of its own.
        if (c.fragments.empty()) {
            ASSERT_TRUE(level) << err;
            ASSERT_TRUE(level->LevelGO);
            EXPECT_EQ(level->LevelGO->id, "levels/fine_root");
            continue;
        }
        EXPECT_FALSE(level);
        // Every fragment must appear in the one message. For the broken template that means the
        // level file, the key, the template file, the object and the cause, so the reader can
        // follow the chain down to the mistake.
        for (const std::string& f : c.fragments) EXPECT_NE(err.find(f), std::string::npos) << err;
    }
    data::SetAssetRoot(TA_ASSET_DIR);
}
