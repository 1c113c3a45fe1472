// A small headless scene for the workshop's components: the frame's game
// manager and level manager, a camera looking along +Z from (0, 0.6, -5),
// and whatever a test adds from JSON; frames at a fixed rate with the
// pointer driven through the real input path.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_modules.h"
#include "frame/game_manager.h"
#include "frame/level_manager.h"
#include "platform/core/assets.h"
#include "platform/core/builder.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/analytics.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"

// Counts the progression events the frame sends.
struct EventCounter : eng::AnalyticsSink {
    int starts = 0, completes = 0, fails = 0;
    void Initialize() override {}
    void ProgressionStart(const std::string&) override { ++starts; }
    void ProgressionComplete(const std::string&) override { ++completes; }
    void ProgressionFail(const std::string&) override { ++fails; }
};

class WorkshopScene : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameModules();
        eng::data::Install();
        eng::Clock::Reset();
        eng::Screen::SetSize(1080, 1920);
        eng::InputSystem::Get().Reset();
        eng::Preferences::Open("");
        eng::Analytics::Reset();
        events = std::make_shared<EventCounter>();
        eng::Analytics::AddSink(events);
        eng::Random::QueueUnitValues({});
        rt = std::make_unique<eng::Runtime>();
        rt->NewEmptyScene("workshop-test");
        Build(R"({"objects": [
          {"name": "Managers", "components": [{"type": "GameManager"},
            {"type": "LevelManager", "levels": [], "currentLevelIndex": 0, "testMode": true}]},
          {"name": "Camera", "tag": "MainCamera", "position": [0, 0.6, -5],
           "components": [{"type": "Camera", "fieldOfView": 60}]}]})");
    }
    void TearDown() override {
        rt.reset();
        eng::Analytics::Reset();
        eng::Preferences::Close();
        eng::Random::QueueUnitValues({});
    }

    void Build(const std::string& json) {
        auto r = eng::BuildObjects(rt->scene(), nlohmann::json::parse(json), "test");
        ASSERT_TRUE(r.ok()) << r.Message();
    }
    // The first object with this name, active or not.
    eng::GameObject& Get(const std::string& name) {
        for (eng::GameObject* go : rt->scene().objects())
            if (go->name() == name && !go->destroying()) return *go;
        ADD_FAILURE() << "no object " << name;
        throw std::runtime_error("no object " + name);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt->Frame(dt);
    }
    // Runs frames until `seconds` of game time have passed since this call.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / dt + 0.5f)); }
    void Hold(eng::Vec2 px) { eng::InputSystem::Get().SetPointer(true, px); }
    void Release() { eng::InputSystem::Get().SetPointer(false, last_); }
    void HoldAt(eng::Vec2 px) {
        last_ = px;
        Hold(px);
    }
    eng::Vec2 ScreenOf(const eng::Vec3& world) {
        eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    GameManager::GameState state() { return GameManager::Instance->state; }

    float dt = 1.f / 60.f;
    std::unique_ptr<eng::Runtime> rt;
    std::shared_ptr<EventCounter> events;
    eng::Vec2 last_{540, 960};
};
