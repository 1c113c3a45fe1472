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

namespace cartridge_test {

// The game's own registration: every module, as the executable has them.
inline void RegisterOnce() { RegisterGameModules(); }

inline nlohmann::json ReadBench() {
    std::ifstream in(std::string(TA_TEST_DATA) + "/cartridge/bench.json");
    return nlohmann::json::parse(in);
}

// Depth-first search of a document for the object with this "id".
inline nlohmann::json* FindById(nlohmann::json& o, const std::string& id) {
    if (o.is_object()) {
        if (o.value("id", "") == id) return &o;
        for (const char* key : {"objects", "children"})
            if (o.contains(key))
                for (auto& c : o[key])
                    if (auto* f = FindById(c, id)) return f;
    } else if (o.is_array()) {
        for (auto& c : o)
            if (auto* f = FindById(c, id)) return f;
    }
    return nullptr;
}

class Bench : public ::testing::Test {
  protected:
    static constexpr float kDt = 1.f / 60.f;

    void SetUp() override {
        RegisterOnce();
        eng::Clock::Reset();
        eng::Screen::SetSize(1080, 1920);
        eng::InputSystem::Get().Reset();
        dataDir = std::filesystem::temp_directory_path() /
                  ("cartridge-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        eng::SetUserDataDir(dataDir);
        eng::Preferences::Open(dataDir);
        eng::Analytics::Reset();
        rt = std::make_unique<eng::Runtime>();
        rt->NewEmptyScene("cartridge-bench");
        doc = ReadBench();
    }
    void TearDown() override {
        rt.reset();
        eng::InputSystem::Get().Reset();
        eng::Analytics::Reset();
        eng::Preferences::Close();
        eng::SetUserDataDir({});
        std::filesystem::remove_all(dataDir);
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

    void Frame(int n = 1) {
        for (int k = 0; k < n; ++k) rt->Frame(kDt);
    }
    void Seconds(float s) { Frame(static_cast<int>(s / kDt + 0.5f)); }
    // Runs frames until `done` holds (true) or `limit` seconds pass (false).
    bool RunUntil(const std::function<bool()>& done, float limit = 10.f) {
        for (int k = 0; k < static_cast<int>(limit / kDt); ++k) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    // Pointer through the input system: a press held for this frame, then released.
    void Tap(eng::Vec2 at) {
        eng::InputSystem::Get().SetPointer(true, at);
        Frame();
        eng::InputSystem::Get().SetPointer(false, at);
        Frame();
    }
    void Hold(eng::Vec2 at) { eng::InputSystem::Get().SetPointer(true, at); }
    void Release() { eng::InputSystem::Get().SetPointer(false, eng::Input::mousePosition()); }

    // The first press anywhere, then the lever once step 1 has begun, and
    // whatever the scene's tween events make of it.
    void PlayToStepTwo() {
        Frame();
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

    std::filesystem::path dataDir;
    std::unique_ptr<eng::Runtime> rt;
    nlohmann::json doc;
    YPlayer* player = nullptr;
};

}  // namespace cartridge_test
