// A headless runtime with a preference store in a fresh folder, and shops
// built from scene data.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "app/game_modules.h"
#include "platform/core/builder.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "platform/ui/canvas.h"
#include "shop/shop_system.h"
#include "tests/support/temp_dir.h"

class ShopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterGameModules();
        eng::data::Install();
        eng::Clock::Reset();
        eng::Random::Seed(3);
        eng::Screen::SetSize(1080, 1920);
        eng::Preferences::Open(dir.path);
        rt = std::make_unique<eng::Runtime>();
        rt->NewEmptyScene();
    }
    void TearDown() override {
        rt.reset();
        eng::Preferences::Close();
    }
    static eng::Preferences& prefs() { return eng::Preferences::Get(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt->Frame(1.f / 60.f);
    }

    // The catalogue used by most tests: three characters, four items.
    static nlohmann::json Characters() {
        return nlohmann::json::parse(R"([
            {"name": "Recruit", "price": 0},
            {"name": "Scout", "price": 100},
            {"name": "Ranger", "price": 200, "isUnlocked": true}])");
    }
    static nlohmann::json Items() {
        return nlohmann::json::parse(R"([
            {"name": "Red Dot", "price": 0, "type": "Crosshair"},
            {"name": "Clover", "price": 100, "type": "Charm"},
            {"name": "Lime", "price": 50, "type": "Crosshair"},
            {"name": "Star", "price": 300, "type": "Charm"}])");
    }
    // Builds an object "Shop" with a ShopSystem from data into the current scene.
    eng::BuildResult Build(const nlohmann::json& characters, const nlohmann::json& items) {
        nlohmann::json doc = {
            {"objects",
             {{{"name", "Shop"},
               {"components", {{{"type", "ShopSystem"}, {"characters", characters}, {"items", items}}}}}}}};
        return eng::BuildObjects(rt->scene(), doc, "<shop test>");
    }
    ShopSystem& MakeShop(const nlohmann::json& characters = Characters(),
                         const nlohmann::json& items = Items()) {
        eng::BuildResult r = Build(characters, items);
        EXPECT_TRUE(r.ok()) << r.Message();
        return *r.roots.at(0)->GetComponent<ShopSystem>();
    }
    // A fresh scene (the old shop is gone) with a new shop; `restart` also
    // closes and reopens the store file, as a new run of the game does.
    ShopSystem& Reload(bool restart) {
        rt->NewEmptyScene();
        if (restart) {
            eng::Preferences::Close();
            eng::Preferences::Open(dir.path);
        }
        return MakeShop();
    }

    TempDir dir;
    std::unique_ptr<eng::Runtime> rt;
};
