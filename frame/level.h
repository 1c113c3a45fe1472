// A level: one mini-game as an object template that the main scene
// instantiates. Level files live under assets/levels/ and hold one key:
//
//   assets/levels/cartridge.json   {"LevelGO": "templates/CartridgeLevel"}
//
// The asset id ("levels/cartridge") is how the scene lists the level; its
// last part ("cartridge") is the level's short, stable name for the command
// line and the level bots.
#pragma once

#include <memory>
#include <string>

#include "platform/core/builder.h"

struct Level {
    static constexpr const char* kAssetKind = "level";

    std::string id;                          // asset id, "levels/cartridge"
    std::shared_ptr<eng::Template> LevelGO;  // root template of all of the level's content

    // "cartridge" for "levels/cartridge".
    std::string shortName() const;

    // Instantiates LevelGO without a parent, at the pose stored in the
    // template; its components are created (Awake) before this returns.
    // A level without a template logs an error and instantiates nothing.
    void InitializeLevel() const;
};

// The short name of a level asset id: the part after the last '/'.
std::string LevelShortName(const std::string& id);

// Reads the level file `id` and resolves its template (which is checked
// then, so a broken level fails the scene that lists it). nullptr and an
// explanation naming the file and key on error.
std::shared_ptr<Level> LoadLevelAsset(const std::string& id, std::string& error);
