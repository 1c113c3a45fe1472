#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/game_modules.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/services/analytics.h"
#include "platform/services/preferences.h"

namespace fuzz {
namespace fs = std::filesystem;
namespace {

// Doubles as the mark that Init has run: it stays empty until the asset links exist.
std::string g_root;
fs::path g_scratch;

class NullSink final : public eng::AnalyticsSink {
public:
    void Initialize() override {}
    void ProgressionStart(const std::string&) override {}
    void ProgressionComplete(const std::string&) override {}
    void ProgressionFail(const std::string&) override {}
};

void WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
    fs::create_directories(path.parent_path());
    // Each write replaces the whole file, so a 3-byte input after a 10-byte one leaves 3 bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

void Init(std::string_view skip) {
    if (!g_root.empty()) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ta-fuzz-XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string, and
    // afterwards it holds the real path.
    if (!mkdtemp(pattern.data())) std::abort();
    g_scratch = pattern;
    fs::path assets = g_scratch / "assets";
    fs::create_directories(assets);
    for (const auto& entry : fs::directory_iterator(TA_ASSET_DIR)) {
        // Leaving these entries unlinked makes a target's own files land in the scratch folder
        // instead of being written through a link into the real assets.
        if (entry.path().filename() == skip || entry.path().filename() == "fuzz") continue;
        fs::create_symlink(entry.path(), assets / entry.path().filename());
    }
    g_root = assets.string();
    // The scratch folder goes when the process ends normally (libFuzzer's
    // -runs/-max_total_time exit); a crash leaves it for the post-mortem.
    std::atexit([] {
        std::error_code ec;
        // remove_all deletes the links without following them, so the real assets stay. With the
        // error_code a file system failure is ignored instead of thrown during exit.
        fs::remove_all(g_scratch, ec);
    });

    eng::log::SetConsoleEnabled(std::getenv("TA_FUZZ_LOG") != nullptr);
    eng::data::SetAssetRoot(g_root);
    eng::Preferences::Open({});  // in memory: nothing outside the scratch folder is touched
    eng::Analytics::AddSink(std::make_shared<NullSink>());
    RegisterGameModules();
    eng::data::Install();
}

const std::string& AssetRoot() { return g_root; }

void WriteAsset(const std::string& id, const uint8_t* data, size_t size) {
    // The id may contain folders: "fuzz/material" becomes fuzz/material.json under the asset root.
    WriteFile(fs::path(g_root) / (id + ".json"), data, size);
}

std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    fs::path p = g_scratch / name;
    WriteFile(p, data, size);
    return p.string();
}

bool RunScene(const std::string& scene_id, int frames) {
    // Saved across the clock reset so the project's step survives it. Clock and input state
    // outlive a single call, so without the resets one run would influence the next.
    const float step = eng::Clock::Get().fixedDeltaTime;  // as project.json set it
    eng::Clock::Reset();
    eng::Clock::Get().fixedDeltaTime = step;
    eng::InputSystem::Get().Reset();
    eng::Runtime rt;
    std::string error;
    if (!rt.LoadScene(scene_id, error)) return false;
    for (int i = 0; i < frames; ++i) rt.Frame(1.f / 60.f);
    return true;
}

}  // namespace fuzz
