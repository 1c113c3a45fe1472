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

}  // namespace eng
