// What the level tests share: the game's services set up fresh for each test,
// frames run at a fixed rate, the frame's main scene loaded to play one
// level, and a level's bot driven frame by frame.
//
// Link game_modules (and game_bots for PlayBot).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/bots/bot_runner.h"
#include "app/game_modules.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "platform/core/assets.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/analytics.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#include "tests/support/temp_dir.h"

// Every game module registered, the preference store in a folder of its own
// (`dir`, emptied at TearDown), analytics, clock and input reset, a 1080x1920 portrait screen and,
// unless the fixture asks otherwise, the project settings and the asset
// catalogue installed. `rt`, when the test makes it, runs frames of `dt`.
class GameTest : public ::testing::Test {
protected:
    // `installProject` false: a bench built from its own JSON keeps the
    // clock's defaults and the shipped catalogue's resolvers stay out.
    explicit GameTest(bool installProject = true) : installProject_(installProject) {}

    void SetUp() override {
        RegisterGameModules();
        eng::Clock::Reset();
        eng::Screen::SetSize(1080, 1920);
        eng::InputSystem::Get().Reset();
        eng::SetUserDataDir(dir.path);
        eng::Preferences::Open(dir.path);
        eng::Analytics::Reset();
        if (installProject_) eng::data::Install();
    }
    void TearDown() override {
        rt.reset();
        eng::InputSystem::Get().Reset();
        eng::Analytics::Reset();
        eng::Preferences::Close();
        eng::SetUserDataDir({});
        if (copiedAssets_) {  // the next test reads the real assets again
            eng::data::SetAssetRoot(TA_ASSET_DIR);
            eng::Assets::ClearCache();
            copiedAssets_ = false;
        }
        // A test that runs TearDown and SetUp again starts from an empty folder.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir.path, ec)) std::filesystem::remove_all(e.path(), ec);
    }

    void Frames(int n = 1) {
        for (int k = 0; k < n; ++k) rt->Frame(dt);
    }
    void Seconds(float s) { Frames(static_cast<int>(s / dt + 0.5f)); }
    // Runs frames until `done` holds (true) or `limit` seconds pass (false).
    bool RunUntil(const std::function<bool()>& done, float limit = 10.f) {
        for (int k = 0; k < static_cast<int>(limit / dt); ++k) {
            if (done()) return true;
            Frames();
        }
        return done();
    }

    // Reads the assets from a copy in `dir` whose main scene lists no level,
    // so that LoadMainSceneWith plays that level alone (the other mini-games
    // are not the test's business); TearDown goes back to the real assets.
    void UseMainSceneWithoutLevels() {
        const std::filesystem::path assets = dir.path / "assets";
        std::filesystem::copy(TA_ASSET_DIR, assets, std::filesystem::copy_options::recursive);
        {
            std::ifstream in(assets / "scenes/main.json");
            nlohmann::json scene = nlohmann::json::parse(in);
            for (auto& o : scene["objects"])
                for (auto& c : o["components"])
                    if (c["type"] == "LevelManager") c["levels"] = nlohmann::json::array();
            std::ofstream(assets / "scenes/main.json") << scene.dump();
        }
        copiedAssets_ = true;
        eng::data::SetAssetRoot(assets.string());
        eng::Assets::ClearCache();
    }

    // Instantiates a level's template (an asset id such as "levels/cartridge")
    // into rt's scene; nullptr, with a failure, when it does not load.
    eng::GameObject* InstantiateLevel(const std::string& level) {
        std::string error;
        auto loaded = eng::Assets::Get<Level>(level, &error);
        EXPECT_TRUE(loaded && loaded->LevelGO) << error;
        if (!loaded || !loaded->LevelGO) return nullptr;
        return rt->scene().Instantiate(*loaded->LevelGO);
    }

    TempDir dir;
    std::unique_ptr<eng::Runtime> rt;
    float dt = 1.f / 60.f;

private:
    bool installProject_;
    bool copiedAssets_ = false;
};

// Loads the frame's main scene playing `level` (an asset id such as
// "levels/shooter") in test mode, as the last entry of the level list.
inline void LoadMainSceneWith(eng::Runtime& rt, const std::string& level) {
    rt.onSceneLoaded = [level](eng::Scene& scene) {
        auto* lm = scene.FindObjectOfType<LevelManager>();
        ASSERT_TRUE(lm);
        std::string err;
        auto shipped = eng::Assets::Get<Level>(level, &err);
        ASSERT_TRUE(shipped) << err;
        lm->testMode = true;
        lm->levels.push_back(shipped);
        lm->currentLevelIndex = static_cast<int>(lm->levels.size()) - 1;
    };
    std::string err;
    ASSERT_TRUE(rt.LoadScene("scenes/main", err)) << err;
}

// How a bot's run ended: Playing when the frame limit came first.
struct BotPlay {
    BotRunner::Outcome outcome = BotRunner::Outcome::Playing;
    int frames = 0;  // frames played
};

// Lets `bot` play `rt` in frames of `dt` seconds until it wins, loses or
// fails, at most `limit` frames. `eachFrame`, if given, looks at every frame
// played (after the bot has seen it), with the number of frames played.
inline BotPlay PlayBot(eng::Runtime& rt, BotRunner& bot, float dt, int limit,
                       const std::function<void(int frames)>& eachFrame = {}) {
    BotPlay p;
    while (p.frames < limit) {
        bot.BeforeFrame();
        rt.Frame(dt);
        ++p.frames;
        p.outcome = bot.AfterFrame();
        if (eachFrame) eachFrame(p.frames);
        if (p.outcome != BotRunner::Outcome::Playing) break;
    }
    return p;
}

// Depth-first search of a scene document for the object with this "id".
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
