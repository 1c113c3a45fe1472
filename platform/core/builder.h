// Builds scene objects from their data form (the JSON of scene and template
// files; see ARCHITECTURE.md "Data formats").
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/scene.h"

namespace eng {

// A stored object tree, instantiated into the scene as a fresh copy each time.
// References inside it resolve to the copies.
struct Template {
    static constexpr const char* kAssetKind = "template";
    std::string id;    // asset id, e.g. "levels/cartridge"
    std::string file;  // where it came from, for error lines
    nlohmann::json doc;  // {"objects": [ exactly one root ]}
};

struct LoadError {
    std::string file;
    std::string object;  // path of names from the root, "Managers/Canvas/Start"
    std::string field;   // "UIManager.winPanel", or "" for the object itself
    std::string message;
    std::string ToString() const;
};

struct BuildResult {
    std::vector<GameObject*> roots;
    std::vector<LoadError> errors;
    bool ok() const { return errors.empty(); }
    // Every error, one per line.
    std::string Message() const;
};

// Builds every object of `doc` ({"objects": [...]}) into `scene` under
// `parent` (nullptr = roots). All or nothing: on any error nothing is kept
// and no hook has run. On success Awake has run for the active objects.
// `root_pose`, when given, places every root at that world pose before any
// Awake runs (instantiating at a position and rotation).
struct Pose {
    Vec3 position;
    Quat rotation;
};
// Object trees deeper than this are refused (the build walks them recursively).
inline constexpr int kMaxObjectDepth = 64;
BuildResult BuildObjects(Scene& scene, const nlohmann::json& doc, const std::string& file,
                         Transform* parent = nullptr, const Pose* root_pose = nullptr);

// Checks a document by building it into a scratch scene (no hook runs).
std::vector<LoadError> ValidateObjects(const nlohmann::json& doc, const std::string& file);

}  // namespace eng
