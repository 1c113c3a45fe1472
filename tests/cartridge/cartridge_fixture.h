// A small cartridge bench for the level's tests: the scene of
// tests/data/cartridge/bench.json (one camera looking along +Z at a flat
// layout, four cartridges on a rack, a lever, the powder, the type lists),
// run frame by frame at 60 frames per second with the pointer driven through
// the real input path.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/game_modules.h"
#include "frame/game_manager.h"
#include "minigames/cartridge/y_player.h"
#include "platform/core/builder.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/analytics.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "platform/tween/tween_animation.h"
#include "tests/support/level_fixture.h"

namespace cartridge_test {

inline nlohmann::json ReadBench() {
    std::ifstream in(std::string(TA_TEST_DATA) + "/cartridge/bench.json");
    return nlohmann::json::parse(in);
}

class Bench : public GameTest {
  protected:
    // The benches keep the clock's defaults; the level tests install the project.
    explicit Bench(bool installProject = false) : GameTest(installProject) {}

    void SetUp() override {
        GameTest::SetUp();
        rt = std::make_unique<eng::Runtime>();
        rt->NewEmptyScene("cartridge-bench");
        doc = ReadBench();
    }

    // Builds the (possibly edited) document with random seed `seed`.
    void Build(uint64_t seed = 1, bool withGameManager = false) {
        eng::Random::Seed(seed);
        if (withGameManager) {
            doc["objects"].push_back({{"name", "Managers"}, {"components", {{{"type", "GameManager"}}}}});
        }
        eng::BuildResult r = eng::BuildObjects(rt->scene(), doc, "cartridge/bench.json");
        ASSERT_TRUE(r.ok()) << r.Message();
        player = rt->scene().FindObjectOfType<YPlayer>();
        ASSERT_NE(player, nullptr);
    }

    eng::GameObject& Obj(const std::string& name) const {
        eng::GameObject* go = rt->scene().Find(name);
        if (!go) throw std::runtime_error("no object named " + name);
        return *go;
    }
    eng::GameObject* Child(const std::string& parent, const std::string& name) const {
        eng::Transform* t = Obj(parent).transform().Find(name);
        return t ? &t->gameObject() : nullptr;
    }
    // Inactive objects too (Scene::Find sees only active ones).
    eng::GameObject& Any(const std::string& name) const {
        for (eng::GameObject* go : rt->scene().objects())
            if (go->name() == name) return *go;
        throw std::runtime_error("no object named " + name);
    }

    // Where a world point shows through the level's camera.
    eng::Vec2 ScreenOf(const eng::Vec3& world) const {
        eng::Camera* cam = Obj("TPSCam").GetComponent<eng::Camera>();
        eng::Vec3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    eng::Vec2 ScreenOf(const std::string& name) const { return ScreenOf(Any(name).transform().position()); }
    // A screen point where the ray meets nothing.
    eng::Vec2 Nowhere() const { return {60, 60}; }

    // Pointer through the input system: a press held for this frame, then released.
    void Tap(eng::Vec2 at) {
        eng::InputSystem::Get().SetPointer(true, at);
        Frames();
        eng::InputSystem::Get().SetPointer(false, at);
        Frames();
    }
    void Hold(eng::Vec2 at) { eng::InputSystem::Get().SetPointer(true, at); }
    void Release() { eng::InputSystem::Get().SetPointer(false, eng::Input::mousePosition()); }

    // The first press anywhere, then the lever once step 1 has begun, and
    // whatever the scene's tween events make of it.
    void PlayToStepTwo() {
        Frames();
        Tap(Nowhere());
        ASSERT_TRUE(RunUntil([&] { return player->i == 1; }, 5.f));
        Tap(ScreenOf("Lever"));
        ASSERT_TRUE(RunUntil([&] { return player->i == 2; }, 3.f));
    }

    bool TweensPlaying(const std::string& name) const {
        for (auto* t : Any(name).GetComponents<eng::TweenAnimation>())
            if (t->isPlaying()) return true;
        return false;
    }

    nlohmann::json doc;
    YPlayer* player = nullptr;
};

}  // namespace cartridge_test
