// Scene files: read like assets/scenes/*.json (the real reader), built by the
// real builder with every component the game registers, then three frames
// of the running scene (Awake, Start, the first Updates on odd values).
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    fuzz::WriteAsset("fuzz/scene", data, size);
    fuzz::RunScene("fuzz/scene", 3);
    return 0;
}
