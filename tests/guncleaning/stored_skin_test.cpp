// The stored skin: its compact one-member form, what readers accept, and
// what the level logs when it reads it back.
#include <gtest/gtest.h>

#include "minigames/guncleaning/save_weapon.h"
#include "minigames/guncleaning/skin_making_game_controller.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/resolvers.h"
#include "platform/services/preferences.h"
#include "tests/support/temp_dir.h"
#include "weapons/looks.h"
#include "weapons/stored_skin.h"

namespace {

// Checks that the record text made by SaveWeapon and the value kept in Preferences both lead back
// to the same skin texture. SetUp installs the resolvers and registers the weapon assets before a
// test looks up an id, then opens the store in a fresh folder. TearDown closes the store before
// the dir member is destroyed and deletes that folder. The tests share the one key
// kWeaponTextureKey, so each store replaces the record before it.
class StoredSkin : public ::testing::Test {
protected:
    void SetUp() override {
        eng::InstallRenderResolvers();
        weapons::RegisterWeaponAssets();
        eng::Preferences::Open(dir.path);
    }
    void TearDown() override { eng::Preferences::Close(); }
    TempDir dir;
};

TEST_F(StoredSkin, EverySkinRoundTripsThroughItsRecord) {
    for (const std::string& id : weapons::SkinIds()) {
        auto tex = eng::Assets::Get<eng::Texture2D>(id);
        ASSERT_TRUE(tex) << id;
        const std::string json = SaveWeapon(tex).ToJson();
        EXPECT_EQ(json, "{\"mainTexture\":\"" + id + "\"}");
        auto back = SaveWeapon::FromJson(json);
        ASSERT_TRUE(back) << id;
        // This compares pointers, not pixels: parsing must resolve the id to the very texture
        // object that Assets::Get returned above.
        EXPECT_EQ(back->mainTexture, tex);
        ASSERT_TRUE(weapons::StoreSkin(id));
        EXPECT_EQ(weapons::LoadStoredSkin(), tex);
    }
    // A texture made at run time, or one that is not a skin, has no record.
    EXPECT_EQ(SaveWeapon(std::make_shared<eng::Texture2D>(4, 4)).ToJson(), "");
    // Having an asset id is not enough: the clean look is registered and loads by id, yet it is
    // not a skin.
    EXPECT_EQ(SaveWeapon(eng::Assets::Get<eng::Texture2D>(weapons::kCleanLookId)).ToJson(), "");
    EXPECT_EQ(SaveWeapon(nullptr).ToJson(), "");
    EXPECT_FALSE(weapons::StoreSkin("tex/checker"));
}

// Each text must be refused by both routes: FromJson called directly, and LoadStoredSkin after the
// same text is put in the store.
TEST_F(StoredSkin, TamperedRecordsAreNoRecord) {
    const char* records[] = {
        "",
        "garbage",
        "{",
        "{}",
        "[\"tex/camo/forest\"]",
        "\"tex/camo/forest\"",
        "{\"mainTexture\":5}",
        "{\"mainTexture\":null}",
        "{\"mainTexture\":\"tex/camo/forest\",\"extra\":1}",
        "{\"mainTexture\":\"tex/camo/forest\",\"mainTexture\":\"tex/camo/forest\"}",
        "{\"texture\":\"tex/camo/forest\"}",
        "{\"mainTexture\":\"/etc/passwd\"}",
        "{\"mainTexture\":\"../../assets/levels/guncleaning\"}",
        "{\"mainTexture\":\"assets/textures/skin.png\"}",
        "{\"mainTexture\":\"skin/unknown\"}",
        "{\"mainTexture\":\"tex/checker\"}",      // a real texture, but not a skin
        "{\"mainTexture\":\"weapon/dirty\"}",     // nor is the dirty look
        "{\"mainTexture\":\"tex/camo/forest \"}",
        "{\"mainTexture\":{\"instanceID\":12345}}",
    };
    for (const char* text : records) {
        // Declared inside the loop so that a reason left by the previous record cannot satisfy the
        // check for this one.
        std::string why;
        EXPECT_FALSE(SaveWeapon::FromJson(text, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
        // Written straight to Preferences, because StoreSkin takes a skin id and so could not put
        // these texts there.
        eng::Preferences::Get().SetString(weapons::kWeaponTextureKey, text);
        EXPECT_FALSE(weapons::LoadStoredSkin()) << text;
    }
}

TEST_F(StoredSkin, LoadTextureWritesOneInfoLineAndChangesNothing) {
    eng::Scene scene;
    eng::Scene::SetCurrent(&scene);
    auto& smc = scene.CreateObject("GunCleaning").AddComponent<SkinMakingGameController>();
    struct Case {
        const char* stored;  // nullptr: nothing stored
        const char* line;
    };
    const Case cases[] = {
        {nullptr, "no stored weapon texture"},
        {"garbage", "no stored weapon texture (not a record with the single member \"mainTexture\")"},
        {"{\"mainTexture\":\"/etc/passwd\"}", "no stored weapon texture (\"/etc/passwd\" is not a weapon skin)"},
        {"{\"mainTexture\":\"tex/camo/tiger\"}", "stored weapon texture: tex/camo/tiger"},
    };
    for (const Case& c : cases) {
        if (c.stored)
            eng::Preferences::Get().SetString(weapons::kWeaponTextureKey, c.stored);
        else
            eng::Preferences::Get().DeleteKey(weapons::kWeaponTextureKey);
        // Capturing starts after the store has been changed, so the single expected line comes
        // from LoadTexture alone.
        eng::log::Capture cap;
        smc.LoadTexture();
        ASSERT_EQ(cap.lines().size(), 1u) << c.line;
        EXPECT_EQ(cap.lines()[0].level, eng::LogLevel::Info);
        EXPECT_EQ(cap.lines()[0].text, c.line);
        // A refused record stays in place: after "garbage" the key still exists, and after the
        // nullptr case loading has not created one.
        EXPECT_EQ(eng::Preferences::Get().HasKey(weapons::kWeaponTextureKey), c.stored != nullptr);
    }
    // The scene is local to this test, so the current-scene pointer is cleared before it goes out
    // of scope.
    eng::Scene::SetCurrent(nullptr);
}

}  // namespace
