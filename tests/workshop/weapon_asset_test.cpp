// The Weapon data asset: what a good file gives, and the errors of bad ones.
#include "minigames/workshop/weapon_asset.h"

#include <gtest/gtest.h>

#include "app/game_modules.h"
#include "platform/core/assets.h"
#include "platform/data/asset_db.h"

TEST(WeaponAsset, ReadsTheShippedAndTestFilesAndNamesEveryError) {
    RegisterGameModules();
    eng::data::Install();
    std::string err;
    auto shipped = LoadWeaponAsset("levels/modfit/weapon", err);
    ASSERT_TRUE(shipped) << err;
    EXPECT_EQ(shipped->stage, 4);

    const std::string root = eng::data::AssetRoot();
    // Test files live beside the tests; the materials they name are the shipped ones.
    struct Case {
        const char* id;
        const char* fragment;  // "" = loads
    } cases[] = {{"workshop/good", ""},
                 {"workshop/negative", "field 'stage': expected a whole number"},
                 {"workshop/nostage", "field 'stage': missing"},
                 {"workshop/unknown", "field 'colour': unknown weapon key"},
                 {"workshop/badref", "field 'weaponMods'[0]"},
                 {"workshop/absent", "absent.json"}};
    for (const Case& c : cases) {
        eng::data::SetAssetRoot(TA_TEST_DATA);
        // Ids inside the test files resolve against the shipped assets.
        std::string e;
        auto doc = eng::data::ReadJson(c.id, e);
        eng::data::SetAssetRoot(root);
        if (!doc) {
            EXPECT_NE(e.find(c.fragment), std::string::npos) << c.id << ": " << e;
            continue;
        }
        // Load from the test folder for the file, the shipped folder for its references.
        eng::data::SetAssetRoot(TA_TEST_DATA);
        std::string error;
        auto w = LoadWeaponAsset(c.id, error);
        eng::data::SetAssetRoot(root);
        if (*c.fragment == 0) {
            EXPECT_TRUE(w) << c.id << ": " << error;
            if (w) {
                EXPECT_EQ(w->stage, 3);
            }
        } else {
            EXPECT_FALSE(w) << c.id;
            EXPECT_NE(error.find(c.fragment), std::string::npos) << c.id << ": " << error;
            EXPECT_NE(error.find(c.id), std::string::npos) << "names the file: " << error;
        }
    }
}
