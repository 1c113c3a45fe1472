// The `prefs` subcommand: list the preference store (text or JSON) and edit
// it (--set KEY=int:N, --set KEY=string:TEXT, --delete KEY).
#pragma once

#include <string>
#include <vector>

#include "app/options.h"

struct PrefEdit {
    enum class Kind { SetInt, SetString, Delete };
    Kind kind = Kind::SetInt;
    std::string key;
    int intValue = 0;
    std::string text;
};

// The escapes of the listing: "\t", "\n", "\r" and "\\" stand for a tab, a
// line break, a carriage return and a backslash. False (with `error`) for a
// backslash followed by anything else or by nothing.
bool UnescapeField(const std::string& in, std::string& out, std::string& error);
// The reverse, as the prefs and events listings print each field of a
// tab-separated line.
std::string EscapeField(const std::string& s);

// "KEY=int:N" / "KEY=string:TEXT" (KEY and TEXT escaped as the listing
// prints them; KEY up to the first '='). False with a message when malformed.
bool ParsePrefAssignment(const std::string& arg, PrefEdit& out, std::string& error);

// Runs the subcommand; returns the exit code.
int RunPrefs(const Options& options);
