/*
 * Gives each pill-box test a fresh runtime with its own user data directory and, on request, a
 * small level built by hand. SetUp resets the shared engine state and makes an empty scene; a test
 * then fills it through Build with its own JSON, or through BuildRig, which writes the JSON itself
 * and ends in the same Build. Inside the JSON objects point to each other by id, while tests find
 * them by name through Obj. Game time passes only when a test runs frames, and TearDown followed
 * by SetUp gives a new start within one test.
 */
#include "pillbox_fixture.h"

#include <stdlib.h>

#include "frame/register.h"
#include "minigames/pillbox/register.h"
#ifdef TA_HAVE_SHOP
#include "shop/register.h"
#endif
#ifdef TA_HAVE_WEAPONS
#include "weapons/looks.h"
#endif
#include "platform/core/builder.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#include "platform/ui/widgets.h"
#include "toolkit/register.h"

using nlohmann::json;

// SetUp calls this for every test, so the static flag lets the toolkit, frame and pill-box types
// register once per process. The platform's own registration stands before the flag and runs on
// each call.
void RegisterForPillboxTests() {
    eng::RegisterPlatformComponents();
    static bool done = false;
    if (done) return;
    done = true;
    eng::Registry& r = eng::Registry::Get();
    RegisterToolkitComponents(r);
    RegisterFrameComponents(r);
    RegisterPillboxComponents(r);
#ifdef TA_HAVE_SHOP
    RegisterShopComponents(r);  // the level tests load the main scene, which holds the shop
#endif
#ifdef TA_HAVE_WEAPONS
    weapons::RegisterWeaponAssets();  // and the start panel's showcase rifle
#endif
}

void PillboxTest::SetUp() {
    std::string tmpl = (std::filesystem::path(testing::TempDir()) / "ta-pillbox-XXXXXX").string();
    // mkdtemp writes the final name over the XXXXXX in tmpl, so dir may be copied only afterwards.
    // On failure the assertion leaves SetUp at once and rt is not created.
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir = tmpl;
    eng::SetUserDataDir(dir);
    eng::Preferences::Open(dir);
    eng::Clock::Reset();
    eng::InputSystem::Get().Reset();
    eng::Screen::SetSize(1080, 1920);
    RegisterForPillboxTests();
    eng::data::Install();
    rt = std::make_unique<eng::Runtime>();
    rt->NewEmptyScene("pillbox-test");
    // Started last, so messages from the setup above are not in it, while those from building and
    // running the scene are.
    log = std::make_unique<eng::log::Capture>();
}

// Undoes SetUp in an order that matters: the runtime goes while the preferences are still open and
// the directory still exists, and only then are those two taken away.
void PillboxTest::TearDown() {
    log.reset();
    rt.reset();
    eng::InputSystem::Get().Reset();
    eng::Preferences::Close();
    // With an error code remove_all does not throw, so a directory that cannot be deleted does not
    // fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The assertion returns from this function only. The caller runs on with whatever was built,
// unless it checks for the failure itself.
void PillboxTest::Build(const json& doc) {
    eng::BuildResult r = eng::BuildObjects(scene(), doc, "pillbox fixture");
    ASSERT_TRUE(r.ok()) << r.Message();
}

// Searches the scene's list in order and returns the first match, so a name used twice gives the
// earlier object. Objects already being destroyed are passed over. With no match there is nothing
// to refer to, so it records the failure and throws, which ends the test.
eng::GameObject& PillboxTest::Obj(const std::string& name) {
    for (eng::GameObject* go : scene().objects())
        if (go->name() == name && !go->destroying()) return *go;
    ADD_FAILURE() << "no object named " << name;
    throw std::runtime_error("no object named " + name);
}

// The number is padded to two digits as in BuildRig, so piece(3) is "Piece03". The rig has pieces
// 1 to 12; any other number fails in the lookup.
eng::Collider& PillboxTest::piece(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "Piece%02d", i);
    return Comp<eng::Collider>(name);
}

std::string PillboxTest::targetLine() { return Comp<eng::Text3D>("TargetText").text; }
eng::Color PillboxTest::targetColour() { return Comp<eng::Text3D>("TargetText").color; }

// The step is fixed and does not follow real time: 60 frames are one second of game time, and 13
// are about 0.22 s.
void PillboxTest::Frames(int n) {
    for (int i = 0; i < n; ++i) rt->Frame(1.f / 60.f);
}

namespace {

// Without a component the reference means the object itself; with one it means that component on
// it. Ref("seq", "BulletEvents") gives {"ref": "seq", "component": "BulletEvents"}.
json Ref(const std::string& id, const char* component = nullptr) {
    json j = {{"ref", id}};
    if (component) j["component"] = component;
    return j;
}

// Makes an object with a half-unit trigger box and one more component, passed in as extra.
json Trigger(const std::string& name, const std::string& id, json pos, json extra) {
    // json::array is spelled out so that the single entry stays a list, to which extra can be
    // added.
    json comps = json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {0.5, 0.5, 0.5}}}});
    comps.push_back(extra);
    return {{"name", name}, {"id", id}, {"position", pos}, {"components", comps}};
}

// Builds box n with the ids "box1" and "dock1" for n = 1, and likewise for 2. Child order counts:
// Model is child 0 with two children of its own and Effect is child 1, the places where the level
// test also looks for them. The steering component starts disabled.
json Box(int n, const std::string& counter) {
    json model = {{"name", "Model"},
                  {"children",
                   {{{"name", "Body"},
                     {"components", {{{"type", "MeshRenderer"}, {"mesh", "primitive/box"}}}}},
                    {{"name", n == 1 ? "Inner" : "Label"}}}}};
    return {{"name", "BulletBox" + std::to_string(n)},
            {"id", "box" + std::to_string(n)},
            {"position", {n == 1 ? 5 : -5, -10, 0}},
            {"components",
             {{{"type", "Rigidbody"}, {"useGravity", false}, {"constraints", "FreezeRotation"}},
              {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1, 0.3, 1}}, {"center", {0, 0.4, 0}}},
              {{"type", "DrugBoxControler"},
               {"enabled", false},
               {"BulletEvents", Ref("seq", "BulletEvents")},
               {"BulletBoxTransform", Ref("dock" + std::to_string(n), "Transform")},
               {"mouseSensivity", 100},
               {"VirtualStick", Ref("joystick", "VirtualJoystick")}},
              {{"type", "TrueBulletCounter"},
               {"pillCounter", Ref(counter, "BulletsCounter")},
               {"BulletEvents", Ref("seq", "BulletEvents")}}}},
            {"children",
             {model, {{"name", "Effect"}, {"components", {{{"type", "ParticleEffect"}, {"preset", "sparkle"}}}}}}}};
}

}  // namespace

// Collects all objects in one array and builds them in a single call. The sequencer can therefore
// refer to ids such as "table" or "stick" whose objects are added further down.
void PillboxTest::BuildRig() {
    json objects = json::array();
    objects.push_back({{"name", "Managers"}, {"components", {{{"type", "GameManager"}}}}});
    objects.push_back({{"name", "Main Camera"},
                       {"tag", "MainCamera"},
                       {"position", {0, 1.6, -4}},
                       {"rotation", {15, 0, 0}},
                       {"components", {{{"type", "Camera"}}}}});
    // BulletEvents and ScreenManager share the id "seq", so references to either must name the
    // component. The target of 10 is the second number in "Target :0/10".
    objects.push_back(
        {{"name", "Sequencer"},
         {"id", "seq"},
         {"components",
          {{{"type", "BulletEvents"},       {"PillDrugger", Ref("drugger")},   {"BulletTable", Ref("table")},
            {"BulletBox1", Ref("box1")},    {"BulletBox2", Ref("box2")},       {"PillboxGesture", Ref("hint1")},
            {"PillboxGesture2", Ref("hint2")}, {"glow1", Ref("glow1", "ParticleEffect")},
            {"glow2", Ref("glow2", "ParticleEffect")}, {"Cubuk", Ref("stick")}, {"CanvasGameplay", Ref("canvas")},
            {"CamFillinPos", Ref("fill1")}, {"CamFillin2Pos", Ref("fill2")},   {"CamEndPos", Ref("end")},
            {"targetBulletCount", 10}},
           {{"type", "ScreenManager"}, {"TargetTex", Ref("target")}, {"CurrentText", Ref("current")}}}}});
    // The text starts as "?" so that a test can tell when the target line has been written over
    // it.
    objects.push_back({{"name", "TargetText"},
                       {"id", "target"},
                       {"components", {{{"type", "Text3D"}, {"text", "?"}, {"color", {1, 1, 1, 1}}}}}});
    // A rest scale of 2 lets the shake test tell a return to the starting size from a reset to 1.
    objects.push_back({{"name", "CurrentText"},
                       {"id", "current"},
                       {"scale", 2},
                       {"components", {{{"type", "Text3D"}, {"text", "Fill up"}}}}});
    // Counted pieces are expected to become children of "Pieces".
    objects.push_back({{"name", "Table"},
                       {"id", "table"},
                       {"position", {0, 0, 5}},
                       {"children", {{{"name", "Pieces"}}, {{"name", "Geometry"}}}}});
    objects.push_back({{"name", "Cubuk"}, {"id", "stick"}});
    // The sides are crossed with the numbers here: box 1 watches the right compartment and box 2
    // the left.
    objects.push_back(Box(1, "counterR"));
    objects.push_back(Box(2, "counterL"));
    objects.push_back({{"name", "Dock1"}, {"id", "dock1"}, {"position", {3, -2, 4}}});
    objects.push_back({{"name", "Dock2"}, {"id", "dock2"}, {"position", {-3, -2, 4}}});
    // Hints start inactive and carry their renderer on a child, so a search for it has to include
    // inactive objects.
    for (int i = 1; i <= 2; ++i) {
        objects.push_back(
            {{"name", "Hint" + std::to_string(i)},
             {"id", "hint" + std::to_string(i)},
             {"active", false},
             {"children",
              {{{"name", "Arrow"}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "primitive/cone"}}}}}}}});
        objects.push_back({{"name", "Glow" + std::to_string(i)},
                           {"id", "glow" + std::to_string(i)},
                           {"components", {{{"type", "ParticleEffect"}, {"preset", "sparkle"}}}}});
    }
    objects.push_back({{"name", "CanvasGameplay"},
                       {"id", "canvas"},
                       {"components", {{{"type", "Canvas"}, {"sortOrder", 10}}}},
                       {"children",
                        {{{"name", "Joystick"},
                          {"id", "joystick"},
                          {"components", {{{"type", "UIRect"}}, {{"type", "VirtualJoystick"}}}}}}}});
    objects.push_back({{"name", "CamFillinPos"}, {"id", "fill1"}, {"position", {2, -1, 0}}});
    objects.push_back({{"name", "CamFillin2Pos"}, {"id", "fill2"}, {"position", {-2, -1, 0}}});
    objects.push_back(
        {{"name", "CamEndPos"}, {"id", "end"}, {"position", {0, 4, -3}}, {"rotation", {25, 10, 0}}});
    objects.push_back({{"name", "PillDrugger"}, {"id", "drugger"}});
    // The side letter completes the ids, giving "counterL", "checkL", "lidL" and "blockL", which
    // must match the references. Both counters refer to both lid checks, and both lid checks to
    // both lids and blockers.
    for (char side : {'L', 'R'}) {
        std::string s(1, side);
        float x = side == 'L' ? -2.f : 2.f;
        // The triggers sit at y = 3 while the pieces lie at y = 0, so resting pieces touch none of
        // them and the tests decide what is counted by calling the handlers directly.
        objects.push_back(Trigger("insideBoxCollider_" + s, "counter" + s, {x, 3, 5},
                                  {{"type", "BulletsCounter"},
                                   {"screenManager", Ref("seq", "ScreenManager")},
                                   {"BulletEvents", Ref("seq", "BulletEvents")},
                                   {"OpenCheckObjectL", Ref("checkL")},
                                   {"OpenCheckObjectR", Ref("checkR")}}));
        // At 0.7 of x, this trigger spans 1.15 to 1.65 on the right side and the counter's 1.75 to
        // 2.25, so the two do not overlap.
        objects.push_back(Trigger("kapakAcmaCollider_" + s, "check" + s, {x * 0.7f, 3, 5},
                                  {{"type", "BulletOpenCheck"},
                                   {"kapakL", Ref("lidL")},
                                   {"kapakR", Ref("lidR")},
                                   {"KapakAvoiderL", Ref("blockL")},
                                   {"KapakAvoiderR", Ref("blockR")}}));
        objects.push_back({{"name", "Kapak" + s}, {"id", "lid" + s}, {"position", {x, 0.3, 5}}});
        // Disabled at the start, because the tests check that a blocker comes on with the fifth
        // piece.
        objects.push_back({{"name", "KapakAvoider" + s},
                           {"id", "block" + s},
                           {"position", {x * 0.8f, 0, 5}},
                           {"components", {{{"type", "BoxCollider"}, {"enabled", false}}}}});
    }
    // Twelve pieces leave two spare beyond the target of 10, for the tests that go past it.
    for (int i = 1; i <= 12; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Piece%02d", i);
        // Pieces stand 0.25 apart from x = -1.25 to 1.5 with a radius of 0.05, so they do not
        // touch, and without gravity they stay there. Every third one has the rifle flag: 3, 6, 9
        // and 12.
        objects.push_back({{"name", name},
                           {"tag", "bullets"},
                           {"position", {-1.5 + 0.25 * i, 0, 5}},
                           {"components",
                            {{{"type", "Rigidbody"}, {"useGravity", false}},
                             {{"type", "SphereCollider"}, {"radius", 0.05}},
                             {{"type", "BulletScript"}, {"assulRiffleBullet", i % 3 == 0}}}}});
    }
    Build({{"objects", objects}});
}
