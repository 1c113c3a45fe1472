// The two phases, the cleaning tool's steering and cell clearing, and the
// guards for scenes that lack a piece. Scenes come from small JSON fixtures
// driven through the real input path (pointer -> joystick).
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "frame/game_manager.h"
#include "minigames/guncleaning/gun_clean_controller.h"
#include "minigames/guncleaning/skin_making_game_controller.h"
#include "minigames/guncleaning/weapon_detail.h"
#include "platform/core/assets.h"
#include "platform/core/builder.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "tests/support/level_fixture.h"
#include "weapons/stored_skin.h"

using nlohmann::json;
using State = SkinMakingGameController::State;

namespace {

const eng::Vec2 kStickCentre{540, 340};  // the fixture joystick: 400 px across at the bottom
constexpr float kStickRadius = 200;

// What the fixture scene holds; each test changes what it needs.
struct Fixture {
    std::vector<eng::Vec3> cells = {{-0.4f, 0.5f, 0}, {0.4f, 0.5f, 0}};  // in the weapon's space
    int levelIndex = 3;
    json skins = json::array({"tex/camo/forest", "tex/camo/urban/3"});
    bool player = true, controller = true, sprayPainter = true, uiManager = true;
    std::function<void(json&)> edit;  // last changes to the scene document
};

json Obj(const std::string& id, const std::string& name, json components = json::array(), json children = json::array()) {
    json o = {{"name", name}, {"components", components}, {"children", children}};
    if (!id.empty()) o["id"] = id;
    return o;
}

json SceneDoc(const Fixture& f) {
    json objects = json::array();
    json managers = json::array({{{"type", "GameManager"}},
                                 {{"type", "LevelManager"}, {"testMode", true}, {"currentLevelIndex", f.levelIndex}}});
    if (f.uiManager)
        managers.push_back({{"type", "UIManager"},
                            {"winPanel", {{"ref", "win"}}},
                            {"losePanel", {{"ref", "lose"}}},
                            {"storePanel", {{"ref", "store"}}},
                            {"startPanel", {{"ref", "start"}}},
                            {"gamePlayPanel", {{"ref", "play"}}},
                            {"levelText", {{"ref", "levelText"}, {"component", "Text"}}},
                            {"joyStick", {{"ref", "stick"}, {"component", "VirtualJoystick"}}}});
    objects.push_back(Obj("managers", "Managers", managers));
    json camera = Obj("", "Main Camera", json::array({{{"type", "Camera"}}}));
    camera["tag"] = "MainCamera";
    camera["position"] = {0, 0.5, -4};
    objects.push_back(camera);

    json panels = json::array();
    for (const char* p : {"win", "lose", "store", "start"}) {
        json o = Obj(p, p);
        o["active"] = false;
        panels.push_back(o);
    }
    panels.push_back(Obj("play", "play"));
    panels.push_back(Obj("levelText", "LevelText", json::array({{{"type", "Text"}}})));
    json bg = Obj("stickBg", "Background",
                  json::array({{{"type", "UIRect"}, {"anchorMin", {0.5, 0}}, {"anchorMax", {0.5, 0}},
                                {"anchoredPosition", {0, 340}}, {"sizeDelta", {400, 400}}}}));
    json stick = Obj("stick", "Joystick",
                     json::array({{{"type", "UIRect"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 0}},
                                   {"pivot", {0.5, 0}}, {"sizeDelta", {0, 760}}},
                                  {{"type", "Image"}, {"color", {1, 1, 1, 0}}},
                                  {{"type", "VirtualJoystick"},
                                   {"deadZone", 0},
                                   {"background", {{"ref", "stickBg"}, {"component", "UIRect"}}}}}),
                     json::array({bg}));
    stick["active"] = false;
    panels.push_back(stick);
    objects.push_back(Obj("", "Canvas",
                          json::array({{{"type", "Canvas"}, {"referenceResolution", {1080, 1920}}}}), panels));

    json cells = json::array();
    for (size_t i = 0; i < f.cells.size(); ++i) {
        json c = Obj("", "Cell" + std::to_string(i),
                     json::array({{{"type", "BoxCollider"}, {"size", {0.2, 0.2, 0.2}}, {"isTrigger", true}}}));
        c["tag"] = "Finish";
        c["layer"] = "Cells";
        c["position"] = {f.cells[i].x, f.cells[i].y, f.cells[i].z};
        cells.push_back(c);
    }
    json weapon = Obj("weapon", "Weapon",
                      json::array({{{"type", "WeaponDetail"},
                                    {"colliderParentGO", {{"ref", "cells"}}},
                                    {"MinVector", {-1, 0.2, 0}},
                                    {"maxVector", {1, 0.8, 0}},
                                    {"cleanTexture", "tex/metal"},
                                    {"skinTexture", f.skins}}}),
                      json::array({Obj("cells", "Cells", json::array(), cells)}));
    weapon["tag"] = f.player ? "Player" : "Untagged";
    objects.push_back(weapon);

    json sponge = Obj("sponge", "Sponge", json::array({{{"type", "SpherePainter"}, {"radius", 0.2}}}));
    sponge["position"] = {-0.5, -1, -0.3};
    sponge["rotation"] = {90, 0, 0};  // up axis towards the weapon (+Z)
    objects.push_back(sponge);
    json nozzle = Obj("nozzle", "Nozzle");
    if (f.sprayPainter) nozzle["components"].push_back({{"type", "SpherePainter"}, {"radius", 0.2}});
    json spray = Obj("spray", "Spray", json::array(), json::array({nozzle}));
    spray["position"] = {0.5, -1, -0.3};
    spray["rotation"] = {90, 0, 0};
    objects.push_back(spray);

    json controllers = json::array({{{"type", "SkinMakingGameController"},
                                     {"spongeGO", {{"ref", "sponge"}}},
                                     {"sprayGO", {{"ref", "spray"}}},
                                     {"weaponPtTex", {{"ref", "sponge"}, {"component", "SpherePainter"}}},
                                     {"sprayTexture", "tex/camo/tiger"},
                                     {"stage1", {{"ref", "stage1"}}},
                                     {"stage2", {{"ref", "stage2"}}}}});
    if (f.controller)
        controllers.push_back(
            {{"type", "GunCleanController"}, {"mask", json::array({"Cells"})}, {"force", {0.1, 0.1, 0}}});
    objects.push_back(Obj("controllers", "GunCleaning", controllers));
    for (const char* h : {"stage1", "stage2"}) {
        json o = Obj(h, h);
        o["active"] = false;
        objects.push_back(o);
    }
    json doc = {{"objects", objects}};
    if (f.edit) f.edit(doc);
    return doc;
}

class GunCleaning : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        eng::Random::Seed(5);
        rt = std::make_unique<eng::Runtime>();
    }

    // Builds the fixture and runs its first frame.
    void Build(const Fixture& f = {}) {
        eng::InputSystem::Get().Reset();  // nothing held from an earlier scene
        eng::Scene& scene = rt->NewEmptyScene();
        eng::BuildResult r = eng::BuildObjects(scene, SceneDoc(f), "fixture");
        ASSERT_TRUE(r.ok()) << r.Message();
        smc = scene.FindObjectOfType<SkinMakingGameController>();
        gc = scene.FindObjectOfType<GunCleanController>();
        wd = scene.FindObjectOfType<WeaponDetail>();
        Frames(1);
    }
    // Holds the joystick at axes (h, v) for the coming frames.
    void Stick(float h, float v) { eng::InputSystem::Get().SetPointer(true, kStickCentre + eng::Vec2(h, v) * kStickRadius); }
    void Release() { eng::InputSystem::Get().SetPointer(false, kStickCentre); }
    // Presses once and waits for the sponge to be in place.
    void BeginPlay() {
        Stick(0, 0);
        Frames(1);
        Release();
        Frames(32);
        ASSERT_TRUE(smc->playBegun());
    }
    eng::GameObject& Find(const char* name) { return *rt->scene().Find(name); }
    eng::Vec3 Pos(const char* name) { return Find(name).transform().position(); }
    // Puts the active tool over a cell and lets the joystick nudge it (one
    // frame of steering). The frame before lets earlier steering land first.
    void SteerTo(float x, float y) {
        Release();
        Frames(1);
        eng::GameObject* tool = gc->target.get();
        ASSERT_TRUE(tool);
        tool->transform().SetPosition({x, y, tool->transform().position().z});
        gc->SetupCurrentPosTarget(tool->transform());
        Stick(0.001f, 0);
        Frames(1);
    }
    int VibrationLines(const eng::log::Capture& cap) { return cap.Count("Vibrated Start. Intensity: Soft"); }

    SkinMakingGameController* smc = nullptr;
    GunCleanController* gc = nullptr;
    WeaponDetail* wd = nullptr;
};

TEST_F(GunCleaning, SetupWiresTheToolsAndHidesTheSpraysPaintingPart) {
    Build();
    EXPECT_EQ(smc->gameplayState, State::CleanGamePlay);
    EXPECT_FLOAT_EQ(smc->colliderCount, 2);
    EXPECT_EQ(wd->ColliderCount(), 2);
    EXPECT_EQ(gc->target.get(), &Find("Sponge"));
    EXPECT_TRUE(rt->scene().Find("Joystick"));  // the frame's joystick is shown
    EXPECT_EQ(smc->weaponPtTex->blend.texture, wd->cleanTexture);
    EXPECT_EQ(smc->weaponPtTex->blend.mode, eng::PaintBlendMode::ReplaceCustom);
    EXPECT_EQ(smc->weaponPtTex->blend.color, eng::Color::White());
    EXPECT_EQ(smc->weaponPtTex->blend.channelMask, eng::Vec4(1, 1, 1, 1));
    // The skin is one of the weapon's, and the spray's painter paints it.
    EXPECT_TRUE(smc->skin() == wd->skinTexture[0] || smc->skin() == wd->skinTexture[1]);
    eng::GameObject* nozzle = rt->scene().Find("Nozzle");
    EXPECT_FALSE(nozzle);  // child 0 of the spray is hidden until its phase
    EXPECT_EQ(Find("Spray").transform().GetChild(0).gameObject().GetComponent<eng::SpherePainter>()->blend.texture,
              smc->skin());
    // Nothing moves before the first press.
    Frames(30);
    EXPECT_FALSE(smc->playBegun());
    EXPECT_FLOAT_EQ(Pos("Sponge").y, -1);
}

TEST_F(GunCleaning, SecondPressWhileTheSpongeRisesChangesNothing) {
    auto play = [&](int presses) {
        Build();
        for (int i = 0; i < presses; ++i) {
            Stick(0, 0);
            Frames(1);
            Release();
            Frames(10);
        }
        Frames(40);
        return std::make_pair(Pos("Sponge"), rt->scene().Find("stage1") != nullptr);
    };
    auto once = play(1);
    auto twice = play(2);
    EXPECT_NEAR(once.first.y, 0.45f, 1e-5f);
    EXPECT_EQ(once.first, twice.first);
    EXPECT_TRUE(once.second);
    EXPECT_TRUE(twice.second);
    EXPECT_TRUE(smc->playBegun());
    EXPECT_EQ(smc->gameplayState, State::CleanGamePlay);
}

TEST_F(GunCleaning, HintsOnlyOnTheFirstEightLevels) {
    for (int index : {0, 7, 8, 12}) {
        Fixture f;
        f.levelIndex = index;
        Build(f);
        BeginPlay();
        const bool shown = index <= 7;
        EXPECT_EQ(rt->scene().Find("stage1") != nullptr, shown) << index;
        smc->DoneClean();  // hand over to the spray (only the hints matter here)
        Frames(40);
        EXPECT_FALSE(rt->scene().Find("stage1")) << index;
        EXPECT_EQ(rt->scene().Find("stage2") != nullptr, shown) << index;
    }
}

TEST_F(GunCleaning, HorizontalAxisExactlyZeroMovesNothingAndDoesNotVibrate) {
    Build();
    BeginPlay();
    const eng::Vec3 start = Pos("Sponge");
    eng::log::Capture cap;
    Stick(0, 1);  // straight up
    Frames(10);
    EXPECT_EQ(Pos("Sponge"), start);
    EXPECT_EQ(VibrationLines(cap), 0);
    // Released: nothing either, and the tool stays where it was.
    Release();
    Frames(5);
    EXPECT_EQ(Pos("Sponge"), start);
    EXPECT_EQ(VibrationLines(cap), 0);
    // A sideways push moves by axis x force per frame (no frame-time factor) and vibrates every frame.
    Stick(0.5f, 0.25f);
    Frames(4);
    Release();
    Frames(1);
    const eng::Vec3 now = Pos("Sponge");
    EXPECT_NEAR(now.x - start.x, 4 * 0.5f * 0.1f, 1e-4f);
    EXPECT_NEAR(now.y - start.y, 4 * 0.25f * 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(now.z, start.z);
    EXPECT_EQ(VibrationLines(cap), 4);
}

TEST_F(GunCleaning, BoundsClampEachAxisAlone) {
    Fixture f;
    f.cells = {{-0.7f, 0.75f, 0}};  // off the paths below
    Build(f);
    BeginPlay();
    // Pushing against a bound keeps the tool on it while the other axis moves on.
    Stick(0.9f, 0.1f);  // x (from -0.5) reaches maxVector.x 1 after 17 frames, y is far from 0.8
    Frames(22);
    eng::Vec3 p = Pos("Sponge");
    EXPECT_FLOAT_EQ(p.x, 1.f);
    EXPECT_NEAR(p.y, 0.45f + 21 * 0.01f, 1e-4f);  // the move lands at the next tween update
    Frames(20);
    p = Pos("Sponge");
    EXPECT_FLOAT_EQ(p.x, 1.f);
    EXPECT_FLOAT_EQ(p.y, 0.8f);
    Stick(-0.7f, -0.7f);
    Frames(40);
    p = Pos("Sponge");
    EXPECT_FLOAT_EQ(p.x, -1.f);
    EXPECT_FLOAT_EQ(p.y, 0.2f);
}

TEST_F(GunCleaning, OneCellPerFrameAndOnlyTheNearestFinishCellCounts) {
    Fixture f;
    // Two cells one behind the other on the tool's ray, a third elsewhere.
    f.cells = {{0, 0.5f, 0}, {0, 0.5f, 0.5f}, {0.6f, 0.3f, 0}};
    Build(f);
    BeginPlay();
    SteerTo(0, 0.5f);
    EXPECT_FLOAT_EQ(smc->colliderCount, 2);
    EXPECT_FALSE(wd->colliderList[0]->enabled());
    EXPECT_TRUE(wd->colliderList[1]->enabled());
    // The cleared cell no longer blocks: the one behind it goes next frame.
    Frames(1);
    EXPECT_FLOAT_EQ(smc->colliderCount, 1);
    EXPECT_FALSE(wd->colliderList[1]->enabled());
    Frames(5);
    EXPECT_FLOAT_EQ(smc->colliderCount, 1);

    // A nearer collider with another tag, on the ray's layers, hides a cell.
    Fixture g;
    g.cells = {{0, 0.5f, 0}};
    g.edit = [](json& doc) {
        json blocker = Obj("", "Blocker", json::array({{{"type", "BoxCollider"}, {"size", {0.3, 0.3, 0.05}}}}));
        blocker["layer"] = "Cells";
        blocker["position"] = {0, 0.5, -0.2};
        doc["objects"].push_back(blocker);
    };
    Build(g);
    BeginPlay();
    SteerTo(0, 0.5f);
    Frames(5);
    EXPECT_FLOAT_EQ(smc->colliderCount, 1);
    EXPECT_TRUE(wd->colliderList[0]->enabled());
}

TEST_F(GunCleaning, PhasesEndOnceEachOneSecondAfterTheLastCell) {
    Build();
    BeginPlay();
    SteerTo(-0.4f, 0.5f);
    SteerTo(0.4f, 0.5f);
    ASSERT_FLOAT_EQ(smc->colliderCount, 0);
    // Steering goes on during the wait; nothing more is counted or reported early.
    Stick(-1, 0);
    Frames(58);
    EXPECT_EQ(smc->stateCount(), 0);
    EXPECT_FLOAT_EQ(smc->colliderCount, 0);
    Frames(2);  // one second of frame time after the clearing frame
    EXPECT_EQ(smc->stateCount(), 1);
    EXPECT_EQ(smc->gameplayState, State::start);
    EXPECT_EQ(gc->target.get(), &Find("Spray"));
    // The spray phase has as many cells as the sponge phase, all armed again.
    EXPECT_FLOAT_EQ(smc->colliderCount, 2);
    for (auto& c : wd->colliderList) EXPECT_TRUE(c->enabled());
    Release();
    Frames(31);
    EXPECT_EQ(smc->gameplayState, State::CleanGamePlay);
    EXPECT_NEAR(Pos("Spray").y, 0.45f, 1e-5f);
    EXPECT_NEAR(Pos("Sponge").x, 0, 1e-5f);  // parked at x 0, y 0, its z kept
    EXPECT_NEAR(Pos("Sponge").y, 0, 1e-5f);
    EXPECT_FLOAT_EQ(Pos("Sponge").z, -0.3f);
    EXPECT_TRUE(rt->scene().Find("Nozzle"));  // the spray paints from now on

    eng::GameObject* spray = &Find("Spray");
    SteerTo(0.4f, 0.5f);
    SteerTo(-0.4f, 0.5f);
    Frames(70);
    EXPECT_EQ(smc->stateCount(), 2);
    EXPECT_EQ(GameManager::Instance->state, GameManager::GameState::Win);
    EXPECT_FALSE(rt->scene().Find("Spray"));
    const std::string stored = eng::Preferences::Get().GetString(weapons::kWeaponTextureKey);
    EXPECT_EQ(stored, "{\"mainTexture\":\"" + eng::Assets::IdOf(smc->skin().get()) + "\"}");

    // A third DoneClean only counts.
    eng::Preferences::Get().SetString(weapons::kWeaponTextureKey, "marker");
    smc->DoneClean();
    Frames(40);
    EXPECT_EQ(smc->stateCount(), 3);
    EXPECT_EQ(GameManager::Instance->state, GameManager::GameState::Win);
    EXPECT_EQ(eng::Preferences::Get().GetString(weapons::kWeaponTextureKey), "marker");
    EXPECT_EQ(gc->target.get(), spray);
    EXPECT_FALSE(spray->activeSelf());
}

// The pointer steering mode: the tool follows the finger at the depth
// measured at the first press (never measured again), clamped to the bounds,
// and clears the cell under it like the joystick mode.
TEST_F(GunCleaning, SwipeFollowsThePointerAtTheFirstPressesDepthInsideTheBounds) {
    struct Swiper : eng::Component {
        GunCleanController* gc = nullptr;
        SkinMakingGameController* smc = nullptr;
        void Update() override { gc->SwipeGamePlay(*smc); }
    };
    Build();
    smc->SetEnabled(false);  // only the swipe mode steers here
    auto& swiper = Find("GunCleaning").AddComponent<Swiper>();
    swiper.gc = gc;
    swiper.smc = smc;
    eng::Transform& tool = Find("Sponge").transform();
    const eng::Camera& cam = *eng::Camera::main();
    auto screen = [&](eng::Vec3 world) {
        const eng::Vec3 s = cam.WorldToScreenPoint(world);
        return eng::Vec2(s.x, s.y);
    };
    const float depth = cam.WorldToScreenPoint(tool.position()).z;
    ASSERT_NEAR(depth, 3.7f, 1e-3f);

    // Not pressed: nothing moves.
    const eng::Vec3 start = tool.position();
    Frames(2);
    EXPECT_EQ(tool.position(), start);

    // The press puts the tool under the finger, at the tool's own depth, over cell 0.
    eng::InputSystem::Get().SetPointer(true, screen({-0.4f, 0.5f, -0.3f}));
    Frames(1);
    EXPECT_NEAR(tool.position().x, -0.4f, 1e-3f);
    EXPECT_NEAR(tool.position().y, 0.5f, 1e-3f);
    EXPECT_NEAR(tool.position().z, -0.3f, 1e-3f);
    EXPECT_FLOAT_EQ(smc->colliderCount, 1);
    EXPECT_FALSE(wd->colliderList[0]->enabled());

    // Dragging out of the bounds keeps each axis on its bound.
    eng::InputSystem::Get().SetPointer(true, screen({3.f, 2.f, -0.3f}));
    Frames(1);
    EXPECT_NEAR(tool.position().x, 1.f, 1e-3f);
    EXPECT_NEAR(tool.position().y, 0.8f, 1e-3f);
    eng::InputSystem::Get().SetPointer(true, screen({0.2f, -3.f, -0.3f}));
    Frames(1);
    EXPECT_NEAR(tool.position().x, 0.2f, 1e-3f);
    EXPECT_NEAR(tool.position().y, 0.2f, 1e-3f);

    // A later press reuses the first depth, wherever the tool has been put.
    Release();
    Frames(1);
    tool.SetPosition({0, 0, -2});
    eng::InputSystem::Get().SetPointer(true, screen({0.4f, 0.5f, -0.3f}));
    Frames(1);
    EXPECT_NEAR(tool.position().z, -0.3f, 1e-3f);
    EXPECT_NEAR(tool.position().x, 0.4f, 1e-3f);
    EXPECT_FLOAT_EQ(smc->colliderCount, 0);  // cell 1, and no cell counts twice
    Frames(5);
    EXPECT_FLOAT_EQ(smc->colliderCount, 0);
    Release();
}

TEST_F(GunCleaning, AGridWithNoCellsNeverEndsAPhase) {
    Fixture f;
    f.cells = {};
    eng::log::Capture cap;
    Build(f);
    EXPECT_TRUE(cap.Contains(eng::LogLevel::Error, "no cells"));
    BeginPlay();
    Stick(1, 1);
    Frames(150);
    Stick(-1, -1);
    Frames(150);
    EXPECT_EQ(smc->stateCount(), 0);
    EXPECT_FLOAT_EQ(smc->colliderCount, 0);
    EXPECT_EQ(GameManager::Instance->state, GameManager::GameState::Play);
}

TEST_F(GunCleaning, MissingScenePiecesAreNamedAndNothingCrashes) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> change;
        const char* error;   // a fragment of the error (or warning) line
        bool steers;         // whether the tool still follows the joystick
    };
    const Case cases[] = {
        {"no weapon", [](Fixture& f) { f.player = false; }, "no object tagged \"Player\" with a WeaponDetail", false},
        {"no steering", [](Fixture& f) { f.controller = false; }, "no GunCleanController", false},
        {"no spray painter", [](Fixture& f) { f.sprayPainter = false; }, "no sphere painter on sprayGO", true},
        {"no skins", [](Fixture& f) { f.skins = json::array(); }, "skinTexture list is empty", true},
        {"cell without collider",
         [](Fixture& f) {
             f.edit = [](json& doc) {
                 for (auto& o : doc["objects"])
                     if (o["name"] == "Weapon") o["children"][0]["children"][0]["components"] = json::array();
             };
         },
         "cell 'Cell0' has no box collider", true},
        {"no joystick", [](Fixture& f) { f.uiManager = false; }, "there is no UIManager", false},
    };
    for (const Case& c : cases) {
        Fixture f;
        c.change(f);
        eng::log::Capture cap;
        Build(f);
        BeginPlay();
        const eng::Vec3 before = Pos("Sponge");
        Stick(1, 0);
        Frames(5);
        Release();
        Frames(1);
        bool found = false;
        for (auto& l : cap.lines())
            if (l.level != eng::LogLevel::Info && l.text.find(c.error) != std::string::npos) found = true;
        EXPECT_TRUE(found) << c.name;
        EXPECT_EQ(Pos("Sponge").x != before.x, c.steers) << c.name;
        if (std::string(c.name) == "no skins") {
            EXPECT_EQ(eng::Assets::IdOf(smc->skin().get()), "tex/camo/tiger");  // the scene's texture stays
        }
        if (std::string(c.name) == "cell without collider") {
            EXPECT_EQ(wd->ColliderCount(), 1);
            EXPECT_FLOAT_EQ(smc->colliderCount, 1);
        }
        if (std::string(c.name) == "no weapon" || std::string(c.name) == "no steering") {
            EXPECT_EQ(smc->gameplayState, State::start) << c.name;
        }
        for (auto& l : cap.lines()) EXPECT_EQ(l.text.find("failed:"), std::string::npos) << c.name << ": " << l.text;
    }
}

}  // namespace

TEST_F(GunCleaning, LayerMasksHoldThirtyTwoBits) {
    struct Case {
        json mask;
        bool ok;
    } cases[] = {
        {-1, true},           {4294967295u, true},    {16384, true}, {json::array({"Cells"}), true},
        {4294967296ll, false}, {-2147483649ll, false}, {json(1099511627776ll), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask.dump());
        json doc = {{"objects", json::array({{{"name", "Tool"},
                                             {"components", json::array({{{"type", "GunCleanController"},
                                                                          {"mask", c.mask}}})}}})}};
        eng::Scene& scene = rt->NewEmptyScene();
        eng::BuildResult r = eng::BuildObjects(scene, doc, "mask.json");
        EXPECT_EQ(r.ok(), c.ok) << r.Message();
        if (!c.ok) {
            EXPECT_NE(r.Message().find("GunCleanController.mask"), std::string::npos) << r.Message();
        }
    }
}
