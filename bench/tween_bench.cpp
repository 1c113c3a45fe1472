// Tween throughput: running position tweens advanced by one engine update,
// and the cost of making and finishing tweens.
#include <benchmark/benchmark.h>

#include "platform/core/transform.h"
#include "platform/runtime/runtime.h"
#include "platform/tween/tween.h"

using namespace eng;

namespace {

// `count` objects (under one parent when `nested`), each with an endless
// back-and-forth position tween, so every update moves all of them.
void RunningPositionTweens(benchmark::State& state, bool nested, bool local) {
    const int count = static_cast<int>(state.range(0));
    Runtime rt;
    Scene& scene = rt.NewEmptyScene("bench");
    Transform* parent = nested ? &scene.CreateObject("Root").transform() : nullptr;
    for (int i = 0; i < count; ++i) {
        Transform& t = scene.CreateObject("Box", parent).transform();
        Vec3 to{static_cast<float>(i % 100), 1.f, static_cast<float>(i / 100)};
        TweenHandle h = local ? tween::LocalMoveTo(t, to, 1.f) : tween::MoveTo(t, to, 1.f);
        h.SetLoops(-1, LoopType::Yoyo);
    }
    TweenEngine::Get().Update(1.f / 60);  // all started
    for (auto _ : state) TweenEngine::Get().Update(1.f / 60);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["tweens"] = TweenEngine::Get().activeCount();
    TweenEngine::Get().KillAll();
}

void BM_TweenUpdate_WorldMove(benchmark::State& s) { RunningPositionTweens(s, false, false); }
void BM_TweenUpdate_WorldMoveUnderParent(benchmark::State& s) { RunningPositionTweens(s, true, false); }
void BM_TweenUpdate_LocalMove(benchmark::State& s) { RunningPositionTweens(s, false, true); }

// Make `count` tweens of duration 0 and run them to completion (one update).
void BM_TweenCreateAndComplete(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Runtime rt;
    Scene& scene = rt.NewEmptyScene("bench");
    std::vector<Transform*> ts;
    for (int i = 0; i < count; ++i) ts.push_back(&scene.CreateObject("Box").transform());
    int done = 0;
    for (auto _ : state) {
        for (Transform* t : ts) tween::MoveX(*t, 1.f, 0.f).OnComplete([&done] { ++done; });
        TweenEngine::Get().Update(1.f / 60);
    }
    benchmark::DoNotOptimize(done);
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_TweenUpdate_WorldMove)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweenUpdate_WorldMoveUnderParent)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweenUpdate_LocalMove)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweenCreateAndComplete)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
