// Frame cost of the scene core: per-object Update, instantiate + destroy of
// a template, scene load.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "platform/core/builder.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/runtime/runtime.h"

using namespace eng;

namespace {
class Spinner : public Component {
public:
    float angle = 0;
    void Update() override { angle += 90.f * Time::deltaTime(); }
};

nlohmann::json MakeTemplate(int objects) {
    nlohmann::json root = {{"name", "Root"}, {"components", nlohmann::json::array({{{"type", "Spinner"}}})}};
    nlohmann::json children = nlohmann::json::array();
    for (int i = 1; i < objects; ++i)
        children.push_back({{"id", "c" + std::to_string(i)},
                            {"name", "Child" + std::to_string(i)},
                            {"position", {i * 0.1, 0, 0}},
                            {"components", nlohmann::json::array({{{"type", "Spinner"}}})}});
    root["children"] = children;
    return {{"objects", nlohmann::json::array({root})}};
}

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterPlatformComponents();
    Registry::Get().Add<Spinner>("Spinner");
}
}  // namespace

static void BM_FrameWith1000Updates(benchmark::State& state) {
    Setup();
    Runtime rt;
    rt.NewEmptyScene();
    for (int i = 0; i < 1000; ++i) rt.scene().CreateObject("o").AddComponent<Spinner>();
    for (auto _ : state) rt.Frame(1.f / 60);
}
BENCHMARK(BM_FrameWith1000Updates);

static void BM_Instantiate50AndDestroy(benchmark::State& state) {
    Setup();
    Runtime rt;
    rt.NewEmptyScene();
    Template t{"bench", "bench", MakeTemplate(50)};
    for (auto _ : state) {
        GameObject* go = rt.scene().Instantiate(t);
        rt.scene().Destroy(go);
        rt.scene().FlushDestroyed();
    }
}
BENCHMARK(BM_Instantiate50AndDestroy);

static void BM_BuildScene200(benchmark::State& state) {
    Setup();
    Runtime rt;
    nlohmann::json doc = MakeTemplate(200);
    for (auto _ : state) {
        Scene s("bench");
        BuildResult r = BuildObjects(s, doc, "bench");
        benchmark::DoNotOptimize(r.roots.data());
    }
}
BENCHMARK(BM_BuildScene200);

BENCHMARK_MAIN();
