// The game's data folder: JSON scene, template, material and project files
// under assets/, reached only by asset id ("scenes/main" is
// assets/scenes/main.json). Ids are checked: letters, digits, '_', '-', '.'
// and '/' only, no "..", never absolute; nothing else is ever opened.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/core/builder.h"

namespace eng::data {

void SetAssetRoot(std::string dir);
const std::string& AssetRoot();

// True when `id` is a well-formed asset id.
bool IsValidId(const std::string& id);
// Reads assets/<id>.json. nullopt and an explanation (with file, line and
// column for syntax errors) when missing or malformed.
// Text nested deeper than kMaxJsonDepth (json_text.h) is refused.
std::optional<nlohmann::json> ReadJson(const std::string& id, std::string& error);
// True when assets/<id>.json is a file (readable or not, valid or not).
bool AssetExists(const std::string& id);

// Installs the catalogue's resolvers for file-backed kinds (templates,
// materials) and reads assets/project.json (layers, physics step, gravity).
// A project file that cannot be read, or whose "fixedTimestep" (0.001..0.1 s)
// or "maximumAllowedTimestep" (the most simulated time one frame may run,
// fixed step..1 s) is out of range, is an error line naming the file and
// field, returns false (and the message in `error`) and keeps the defaults.
bool Install(std::string* error = nullptr);
// assets/project.json as read by Install (an empty object if there is none).
const nlohmann::json& Project();

// Builds the scene file `id` into `scene`. On failure nothing is kept.
BuildResult LoadScene(Scene& scene, const std::string& id);

}  // namespace eng::data
