// Template and level files: the same bytes read as an object template (the
// catalogue's resolver, which checks it with the builder) and as a level
// file ({"LevelGO": "<template id>"}); a template that resolves is
// instantiated into a running scene for three frames.
#include <string>

#include "frame/level.h"
#include "fuzz/fuzz_support.h"
#include "platform/core/assets.h"
#include "platform/core/builder.h"
#include "platform/core/time.h"
#include "platform/runtime/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string id = "fuzz/input";
    fuzz::WriteAsset(id, data, size);
    eng::Assets::Forget<eng::Template>(id);
    eng::Assets::Forget<Level>(id);

    std::string error;
    LoadLevelAsset(id, error);
    if (auto tmpl = eng::Assets::Get<eng::Template>(id, &error)) {
        eng::Clock::Reset();
        eng::Runtime rt;
        rt.NewEmptyScene("fuzz");
        rt.scene().Instantiate(*tmpl);
        for (int i = 0; i < 3; ++i) rt.Frame(1.f / 60.f);
    }
    eng::Assets::Forget<eng::Template>(id);
    eng::Assets::Forget<Level>(id);
    return 0;
}
