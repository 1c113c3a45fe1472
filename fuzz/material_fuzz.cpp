// Material files (assets/materials/*.json) through the catalogue's resolver,
// textures they name included.
#include "fuzz/fuzz_support.h"
#include "platform/core/assets.h"
#include "platform/render/material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string id = "fuzz/material";
    fuzz::WriteAsset(id, data, size);
    eng::Assets::Forget<eng::Material>(id);
    std::string error;
    eng::Assets::Get<eng::Material>(id, &error);
    eng::Assets::Forget<eng::Material>(id);
    return 0;
}
