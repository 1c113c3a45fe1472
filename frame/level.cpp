/*
 * Turns a level file into a Level and puts its content into the scene. LoadLevelAsset checks the
 * file step by step and returns nullptr at the first problem, so a Level it returns has its
 * template. InitializeLevel checks again because a Level can also be built without one.
 */
#include "frame/level.h"

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/asset_db.h"

std::string LevelShortName(const std::string& id) {
    size_t slash = id.find_last_of('/');
    // "levels/cartridge" has its last slash at 6, so substr(7) gives "cartridge"; an id without a
    // slash is returned whole.
    return slash == std::string::npos ? id : id.substr(slash + 1);
}

std::string Level::shortName() const {
    return LevelShortName(id);
}

void Level::InitializeLevel() const {
    if (!LevelGO) {
        eng::log::Error("Level '" + id + "' has no LevelGO template; nothing to play");
        return;
    }
    eng::Instantiate(*LevelGO);
}

std::shared_ptr<Level> LoadLevelAsset(const std::string& id, std::string& error) {
    auto doc = eng::data::ReadJson(id, error);
    if (!doc) return nullptr;
    const std::string file = eng::data::AssetRoot() + "/" + id + ".json";
    if (!doc->is_object()) {
        error = file + ": a level file holds one object, {\"LevelGO\": \"<template id>\"}";
        return nullptr;
    }
    // "comment" may hold anything and is ignored. Checking the keys first means a misspelt
    // "LevelGO" is reported by the name found in the file, not as a missing field.
    for (auto& [key, value] : doc->items()) {
        if (key != "LevelGO" && key != "comment") {
            error = file + ": field '" + key + "': unknown level key (known: LevelGO)";
            return nullptr;
        }
    }
    if (!doc->contains("LevelGO") || !(*doc)["LevelGO"].is_string()) {
        error = file + ": field 'LevelGO': expected the id of the level's root template";
        return nullptr;
    }
    auto level = std::make_shared<Level>();
    level->id = id;
    std::string template_id = (*doc)["LevelGO"].get<std::string>();
    // Kept apart from error so that the file and field can be put in front of the asset system's
    // explanation.
    std::string err;
    level->LevelGO = eng::Assets::Get<eng::Template>(template_id, &err);
    if (!level->LevelGO) {
        error = file + ": field 'LevelGO': " + err;
        return nullptr;
    }
    return level;
}
