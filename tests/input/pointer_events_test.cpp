// Pointer presses, drags and releases over colliders through the real path:
// scripted input, the main camera's ray, the physics ray cast.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/layers.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"

using namespace eng;

namespace {

class PointerJournal : public Component {
public:
    std::vector<std::string> seen;  // "<frame> Down|Drag|Up"
    void OnMouseDown() override { Note("Down"); }
    void OnMouseDrag() override { Note("Drag"); }
    void OnMouseUp() override { Note("Up"); }
    void Note(const char* what) { seen.push_back(std::to_string(Time::frameCount()) + " " + what); }
};

class PointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::Reset();
        Screen::SetSize(1080, 1920);
        InputSystem::Get().Reset();
        PhysicsWorld::Get().Configure(nlohmann::json::object());
        rt = std::make_unique<Runtime>();
        rt->NewEmptyScene();
        auto& cam = rt->scene().CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
        cam.transform().SetPosition({0, 0, -10});
    }
    void TearDown() override {
        rt.reset();
        InputSystem::Get().Reset();
    }
    PointerJournal& Target(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
        auto& go = rt->scene().CreateObject(name);
        go.transform().SetPosition(pos);
        auto& c = go.AddComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return go.AddComponent<PointerJournal>();
    }
    void Frame(bool held, Vec2 at) {
        InputSystem::Get().SetPointer(held, at);
        rt->Frame(1.f / 60);
    }
    std::unique_ptr<Runtime> rt;
    const Vec2 centre{540, 960};
};

}  // namespace

TEST_F(PointerTest, PressDragAndReleaseReachTheObjectUnderThePointer) {
    auto& target = Target("Target", {0, 0, 0}, {1, 1, 1});
    auto& behind = Target("Behind", {0, 0, 5}, {4, 4, 1});
    auto& ghost = Target("Ghost", {0, 0, -5}, {1, 1, 1});
    ghost.gameObject().SetLayer(Layers::kIgnoreRaycast);
    auto& quiet = target.gameObject().AddComponent<PointerJournal>();
    quiet.SetEnabled(false);  // disabled components hear pointer hooks too

    Frame(true, centre);             // 1: press over Target
    Frame(true, {900, 1800});        // 2: dragged far off it
    Frame(true, {100, 100});         // 3
    Frame(false, {100, 100});        // 4: released elsewhere
    Frame(false, centre);            // 5: nothing
    EXPECT_EQ(target.seen, (std::vector<std::string>{"1 Down", "2 Drag", "3 Drag", "4 Up"}));
    EXPECT_EQ(quiet.seen, target.seen);
    EXPECT_TRUE(behind.seen.empty());
    EXPECT_TRUE(ghost.seen.empty()) << "Ignore Raycast is never picked";

    // A press that misses everything, then a drag over the target: no hooks.
    Frame(true, {30, 30});
    Frame(true, centre);
    Frame(false, centre);
    EXPECT_EQ(target.seen.size(), 4u);
    // A press next to the target hits the big box behind it.
    Frame(true, {540, 960 + 200});
    Frame(false, {540, 960 + 200});
    EXPECT_EQ(behind.seen, (std::vector<std::string>{"9 Down", "10 Up"}));
}

TEST_F(PointerTest, TriggersArePickedAndDestroyedTargetsAreForgotten) {
    auto& crosshair = Target("Crosshair", {0, 0, -2}, {1, 1, 0.1f}, true);
    auto& enemy = Target("Enemy", {0, 0, 0}, {1, 1, 1});
    Frame(true, centre);
    EXPECT_EQ(crosshair.seen, std::vector<std::string>{"1 Down"});
    EXPECT_TRUE(enemy.seen.empty());
    rt->scene().Destroy(&crosshair.gameObject());
    Frame(true, centre);  // destroyed: no drag for it, no press for what lay behind
    Frame(false, centre);
    EXPECT_EQ(enemy.seen.size(), 0u);
    Frame(true, centre);
    EXPECT_EQ(enemy.seen, std::vector<std::string>{"4 Down"});
}
