// assets/project.json: read by the data module at start (layers, fixed
// step), by the physics world (gravity, layer collisions) and by the input
// module (axes), then a few frames of the real main scene with it.
#include "fuzz/fuzz_support.h"
#include "platform/core/layers.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init("project.json");
    fuzz::WriteAsset("project", data, size);
    eng::Layers::Reset();
    eng::data::Install();
    eng::PhysicsWorld::Get().Configure(eng::data::Project());
    eng::InputSystem::Get().Configure(eng::data::Project());
    fuzz::RunScene("scenes/main", 3);
    return 0;
}
