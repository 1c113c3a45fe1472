#include "platform/services/data_dir.h"

#include <cstdlib>

namespace eng {
namespace {
std::filesystem::path g_override;

// The folder name under the user's data home and the variable that moves it.
std::string g_folder = "game";
std::string g_env = "GAME_DATA_DIR";

const char* NonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}
}  // namespace

void SetAppIdentity(const std::string& folder_name, const std::string& env_var) {
    g_folder = folder_name;
    g_env = env_var;
}

void SetUserDataDir(const std::filesystem::path& dir) {
    g_override = dir;
}

std::filesystem::path UserDataDir() {
    if (!g_override.empty()) return g_override;
    if (const char* v = NonEmptyEnv(g_env.c_str())) return v;
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) {
        std::filesystem::path p(xdg);
        if (p.is_absolute()) return p / g_folder;
    }
    if (const char* home = NonEmptyEnv("HOME"))
        return std::filesystem::path(home) / ".local" / "share" / g_folder;
    return {};
}

}  // namespace eng
