/*
 * Sets up the frame tests: it registers component types, builds levels in memory and feeds input
 * to the engine's input system. Registration comes first, because a level built here names its
 * component by a string that must match a registered type. The input helpers only change the input
 * system's state, so a test has to run frames afterwards to see the effect.
 */
#include "frame_test_support.h"

#include <stdexcept>

#include "app/game_modules.h"
#include "platform/core/registry.h"
#include "platform/data/asset_db.h"
#include "platform/ui/ui.h"

void RegisterForFrameTests() {
    static bool done = false;
    // Later calls return here, so each test can call this without registering the types twice.
    if (done) return;
    done = true;
    RegisterGameModules();  // the main scene lists the real levels
    eng::Registry& r = eng::Registry::Get();
    r.Add<LevelProbe>("LevelProbe").Field("index", &LevelProbe::index);
    r.Add<WinEveryFrame>("WinEveryFrame").Base<LevelProbe>();
    r.Add<EnableCounter>("EnableCounter");
    eng::data::Install();
}

std::shared_ptr<Level> MakeTestLevel(int index, const std::string& behaviour) {
    auto level = std::make_shared<Level>();
    level->id = "levels/test" + std::to_string(index);
    auto t = std::make_shared<eng::Template>();
    t->id = "test/level" + std::to_string(index);
    t->file = "<test level " + std::to_string(index) + ">";
    t->doc = {{"objects",
               {{{"name", "TestLevel" + std::to_string(index)},
                 {"position", {0, 0, 2}},
                 {"components", {{{"type", behaviour}, {"index", index}}}}}}}};
    // For index 3 the level is "levels/test3" and its root object "TestLevel3".
    level->LevelGO = t;
    return level;
}

namespace {
std::vector<eng::Key> g_release;
}

void PressKeysForOneFrame(std::initializer_list<eng::Key> keys) {
    // All presses first, so they land in the same frame; the releases follow in the next.
    for (eng::Key k : keys) eng::InputSystem::Get().SetKey(k, true);
    for (eng::Key k : keys) eng::InputSystem::Get().SetKey(k, false);
}

void TapObject(const std::string& name) {
    // The lookup happens now, so the object must already be active.
    auto rect = eng::Ui::FindRect(name);
    if (!rect) throw std::runtime_error("no active UI object named " + name);
    eng::InputSystem::Get().SetPointer(true, rect->center());
    eng::InputSystem::Get().SetPointer(false, rect->center());
}

void ReleaseTestInput() {
    eng::InputSystem::Get().Reset();
}
