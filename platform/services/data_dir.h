// Where the game keeps the player's data (preferences, analytics queue).
//
// Resolved in this order: the folder given to SetUserDataDir (the command
// line's --data-dir), the environment variable named by SetAppIdentity,
// $XDG_DATA_HOME/<folder> (only when absolute), ~/.local/share/<folder>.
// Main thread only.
#pragma once

#include <filesystem>
#include <string>

namespace eng {

// The application's folder name under the user's data home and the
// environment variable that moves it (the app sets its own; defaults
// "game" and "GAME_DATA_DIR").
void SetAppIdentity(const std::string& folder_name, const std::string& env_var);

// An empty path goes back to the environment / default lookup.
void SetUserDataDir(const std::filesystem::path& dir);
// The folder (not created here); empty when nothing can be resolved (no HOME).
std::filesystem::path UserDataDir();

// One data folder, one process: takes an exclusive lock on the file
// "instance.lock" in `dir` (creating the folder and the file if needed) and
// holds it until the process ends; the system drops it on any exit, crash or
// kill. Returns false with `error` naming the folder when another process
// holds it (no waiting). A folder that cannot hold the file (read-only) is
// not locked: nothing is written there. Taking it again in the same process
// succeeds. An empty `dir` (no data folder) needs no lock.
bool LockDataDir(const std::filesystem::path& dir, std::string& error);
// The file LockDataDir locks in `dir`.
std::filesystem::path DataDirLockFile(const std::filesystem::path& dir);

}  // namespace eng
