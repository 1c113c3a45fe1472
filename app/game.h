#pragma once

#include "app/options.h"

// Plays the game as the options say; returns the process exit code.
int RunGame(const Options& options);
// The `events` and `prefs` subcommands.
int PrintEvents(const Options& options);
int PrintPrefs(const Options& options);
