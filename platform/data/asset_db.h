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
std::optional<nlohmann::json> ReadJson(const std::string& id, std::string& error);

// Installs the catalogue's resolvers for file-backed kinds (templates,
// materials) and reads assets/project.json (layers, physics step, gravity).
void Install();
// assets/project.json as read by Install (an empty object if there is none).
const nlohmann::json& Project();

// Builds the scene file `id` into `scene`. On failure nothing is kept.
BuildResult LoadScene(Scene& scene, const std::string& id);

}  // namespace eng::data
