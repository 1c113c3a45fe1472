// Input scripts and recordings (--replay FILE): the file reader, including
// the repair of a recording cut short, then the events played into the
// input state for a few dozen frames.
#include "fuzz/fuzz_support.h"
#include "platform/input/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    static const std::string path = fuzz::WriteScratchFile("input.json", data, 0);
    fuzz::WriteScratchFile("input.json", data, size);
    eng::InputSystem& in = eng::InputSystem::Get();
    in.Reset();
    std::string error;
    if (in.StartReplay(path, error)) {
        for (int i = 0; i < 40 && in.replaying(); ++i) {
            float dt = in.ReplayDeltaTime().value_or(1.f / 60.f);
            in.BeginFrame(dt);
        }
    }
    in.Reset();
    return 0;
}
