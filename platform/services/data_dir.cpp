/*
 * Resolves the folder for the player's data and, where flock exists, locks it for one process.
 * UserDataDir consults the values left by the two setters on each call, so a change affects later
 * lookups only. LockDataDir works on the folder it is given and keeps the open descriptors in a
 * table of its own.
 */
#include "platform/services/data_dir.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <system_error>

#if __has_include(<sys/file.h>) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#define ENG_HAVE_FLOCK 1
#endif

namespace eng {
namespace {
std::filesystem::path g_override;

// The folder name under the user's data home and the variable that moves it.
std::string g_folder = "game";
std::string g_env = "GAME_DATA_DIR";

// Treats a variable that is set but empty like one that is not set.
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
    // This folder is used as it stands; g_folder is appended only to the shared locations below.
    if (const char* v = NonEmptyEnv(g_env.c_str())) return v;
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) {
        std::filesystem::path p(xdg);
        if (p.is_absolute()) return p / g_folder;
    }
    if (const char* home = NonEmptyEnv("HOME"))
        return std::filesystem::path(home) / ".local" / "share" / g_folder;
    return {};
}

std::filesystem::path DataDirLockFile(const std::filesystem::path& dir) {
    return dir / "instance.lock";
}

bool LockDataDir(const std::filesystem::path& dir, std::string& error) {
    if (dir.empty()) return true;
#ifdef ENG_HAVE_FLOCK
    // Held for the life of the process, one per folder.
    static std::map<std::string, int> held;
    std::error_code ec;
    // flock locks belong to the open file, so a second open in this process would be refused too.
    // Resolving the path lets "/d/saves" and "/d/./saves" find the same entry in `held`.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(dir, ec);
    const std::string key = (ec ? dir : canonical).string();
    if (held.count(key)) return true;
    std::filesystem::create_directories(dir, ec);
    const std::string file = DataDirLockFile(dir).string();
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // flock needs no write access, so an existing lock file that is not writable can still be
    // locked.
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;  // a read-only folder: nothing will be written there
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (err != EWOULDBLOCK) return true;  // a file system without locks: go on unguarded
        error = "another process is using the data folder '" + dir.string() + "' (it holds " + file + ")";
        return false;
    }
    // The descriptor stays open on purpose: closing it would release the lock.
    held.emplace(key, fd);
#else
    (void)error;
#endif
    return true;
}

}  // namespace eng
