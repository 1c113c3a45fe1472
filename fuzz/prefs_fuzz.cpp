// The preference values the game reads back: a store file whose values are
// any SQLite type (integer, real, text, blob, null) under the keys the game
// reads ("currentLevel", "WeaponTexture") or any other key, opened as the
// game opens it; the real main scene plays three frames on it (the level
// manager and game manager read the progress, the level chosen reads what
// it stores) and a win writes the progress back.
//
// Input: records of [key byte][type byte][length byte][length bytes].
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "frame/game_manager.h"
#include "fuzz/fuzz_support.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/services/preferences.h"
#include "weapons/stored_skin.h"

namespace {

void Bind(sqlite3_stmt* st, int type, const uint8_t* p, size_t n) {
    switch (type % 5) {
        case 0: {
            int64_t v = 0;
            std::memcpy(&v, p, std::min(n, sizeof v));
            sqlite3_bind_int64(st, 2, v);
            break;
        }
        case 1: {
            double v = 0;
            std::memcpy(&v, p, std::min(n, sizeof v));
            sqlite3_bind_double(st, 2, v);
            break;
        }
        case 2:
            sqlite3_bind_text(st, 2, reinterpret_cast<const char*>(p), static_cast<int>(n), SQLITE_TRANSIENT);
            break;
        case 3:
            sqlite3_bind_blob(st, 2, p, static_cast<int>(n), SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_bind_null(st, 2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    static const std::filesystem::path dir = std::filesystem::path(fuzz::AssetRoot()).parent_path() / "prefs";
    eng::Preferences::Open(dir).DeleteAll();  // creates the store with its schema
    eng::Preferences::Close();

    sqlite3* db = nullptr;
    if (sqlite3_open((dir / "prefs.db").c_str(), &db) != SQLITE_OK) std::abort();
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // "value NOT NULL" refuses nulls; the store may still meet any other type.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, &st, nullptr);
    size_t i = 0;
    while (i + 3 <= size) {
        const uint8_t key = data[i], type = data[i + 1];
        size_t n = std::min<size_t>(data[i + 2], size - i - 3);
        const uint8_t* p = data + i + 3;
        i += 3 + n;
        std::string k = key % 3 == 0 ? "currentLevel" : key % 3 == 1 ? weapons::kWeaponTextureKey
                                                                   : std::string(reinterpret_cast<const char*>(p), n);
        sqlite3_bind_text(st, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
        Bind(st, type, p, n);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);

    eng::Preferences::Open(dir);
    std::string why;
    weapons::LoadStoredSkin(&why);
    {
        eng::Clock::Reset();
        eng::InputSystem::Get().Reset();
        eng::Runtime rt;
        std::string error;
        if (rt.LoadScene("scenes/main", error)) {
            for (int f = 0; f < 3; ++f) rt.Frame(1.f / 60.f);
            if (GameManager* gm = GameManager::Instance.get()) gm->Win();
            rt.Frame(1.f / 60.f);
        }
    }
    eng::Preferences::Open({});
    return 0;
}
