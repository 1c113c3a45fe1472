// Shared set-up of the fuzz targets (fuzz/*.cpp): the game as the real
// executable sets it up, but with a scratch asset folder that mirrors the
// real one (every top-level entry linked) plus a folder "fuzz/" for the
// input under test, an in-memory preference store, an analytics sink that
// keeps nothing and the console quiet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Sets everything up once per process (later calls do nothing). `skip` names
// one top-level entry of assets/ that is not linked (the target writes its
// own, e.g. "project.json").
void Init(std::string_view skip = {});

// The scratch asset folder (already the game's asset root).
const std::string& AssetRoot();

// Writes `data` to <scratch>/<id>.json (folders created).
void WriteAsset(const std::string& id, const uint8_t* data, size_t size);
// Writes `data` to a scratch file outside the assets; returns its path.
std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

// Runs `frames` headless frames of 1/60 s on a runtime that has `scene_id`
// loaded (returns false when the scene did not load). Frame hook errors are
// logged and ignored, as in the game.
bool RunScene(const std::string& scene_id, int frames);

}  // namespace fuzz
