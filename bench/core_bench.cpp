// Frame cost of the scene core: per-object Update, instantiate + destroy of
// a template, scene load, and one frame of the anchor scene.
//
//   build/bench/core_bench --benchmark_min_time=0.2
//   bench/frame_cost.sh build      (instruction counts under callgrind)
//
// The anchor scene is a table game of the usual size without physics: a tray
// of 12 pieces, a stick, 4 counters, 2 boxes, a camera, a light and a sign,
// 40 components in all (most with no per-frame hook), 20 endless tweens and a
// routine that blinks the sign. Its frame is reported next to two baselines
// measured in the same run: an empty frame (the fixed cost of the frame) and
// the same hooks called straight on a plain vector (the work of the game's own
// hook bodies), so the engine's share is
//   anchor - empty - plain.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(x)
#endif

#include "platform/core/builder.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/tween/tween.h"

using namespace eng;

namespace {
class Spinner : public Component {
public:
    float angle = 0;
    void Update() override { angle += 90.f * Time::deltaTime(); }
};

// --- the anchor scene's game components (what a level of this kind has) ---

// A piece on the tray: reads its data once.
class Piece : public Component {
public:
    bool large = false;
    void Start() override { large = transform().localPosition().x > 0; }
};

// Follows the joystick axes inside the tray.
class Stick : public Component {
public:
    Vec3 velocity{0, 0, 0};
    void Update() override { velocity = {Input::GetAxis("Horizontal"), 0, Input::GetAxis("Vertical")}; }
    void FixedUpdate() override {
        Vec3 p = transform().localPosition() + velocity * Time::fixedDeltaTime();
        p.x = std::clamp(p.x, -1.f, 1.f);
        transform().SetLocalPosition(p);
    }
};

// A compartment counter: only contact callbacks after its Start.
class Counter : public Component {
public:
    int target = 5, count = 0;
    void Start() override { count = 0; }
    void OnTriggerEnter(Collider&) override { ++count; }
    void OnTriggerExit(Collider&) override { --count; }
};

// Eases its box towards a dock point.
class BoxMover : public Component {
public:
    Vec3 dock{0, 0, 0};
    void FixedUpdate() override {
        Vec3 p = transform().position();
        transform().SetPosition(p + (dock - p) * 0.05f);
    }
};

// Keeps the sign facing the camera.
class Billboard : public Component {
public:
    Ref<Transform> cam;
    void LateUpdate() override {
        if (Transform* c = cam.get()) transform().SetRotation(c->rotation());
    }
};

// The level's sequencer: blinks the sign from a routine.
class Sequencer : public Component {
public:
    Ref<GameObject> sign;
    void Start() override { StartRoutine(Blink()); }
    Routine Blink() {
        for (;;) {
            co_await WaitForSeconds{0.5f};
            if (GameObject* s = sign.get()) s->SetActive(!s->activeSelf());
        }
    }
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
    Registry& r = Registry::Get();
    r.Add<Spinner>("Spinner");
    r.Add<Piece>("BenchPiece");
    r.Add<Stick>("BenchStick");
    r.Add<Counter>("BenchCounter");
    r.Add<BoxMover>("BenchBoxMover");
    r.Add<Billboard>("BenchBillboard");
    r.Add<Sequencer>("BenchSequencer").Order(-10);
}

// Builds the anchor scene (40 components, 20 tweens) into `s` and returns the
// components that have a per-frame hook, for the plain-vector baseline.
struct Anchor {
    std::vector<Component*> fixed, update, late;
};
Anchor BuildAnchor(Scene& s) {
    Anchor a;
    std::vector<Transform*> tweened;
    auto& table = s.CreateObject("Table");
    table.AddComponent<MeshRenderer>();                                       // 1
    auto& tray = s.CreateObject("Tray", &table.transform());
    for (int i = 0; i < 12; ++i) {
        auto& p = s.CreateObject("bullets", &tray.transform());
        p.transform().SetLocalPosition({-1.1f + 0.2f * i, 0.1f, 0});
        p.AddComponent<MeshRenderer>();
        p.AddComponent<Piece>();                                              // 24
        tweened.push_back(&p.transform());
    }
    auto& stick = s.CreateObject("Stick", &table.transform());
    stick.AddComponent<MeshRenderer>();
    a.fixed.push_back(&stick.AddComponent<Stick>());                          // 26
    a.update.push_back(a.fixed.back());
    tweened.push_back(&stick.transform());
    for (int i = 0; i < 4; ++i) {
        auto& t = s.CreateObject("Counter" + std::to_string(i), &tray.transform());
        t.AddComponent<Counter>();                                            // 30
        tweened.push_back(&t.transform());
    }
    for (int i = 0; i < 2; ++i) {
        auto& box = s.CreateObject("Box" + std::to_string(i));
        box.transform().SetPosition({i ? 3.f : -3.f, 0, 1});
        box.AddComponent<MeshRenderer>();
        auto& m = box.AddComponent<BoxMover>();                               // 34
        m.dock = {i ? 1.f : -1.f, 0.5f, 1};
        a.fixed.push_back(&m);
        tweened.push_back(&box.transform());
    }
    auto& cam = s.CreateObject("Cam");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 4, -5});
    cam.AddComponent<Camera>();
    cam.AddComponent<Light>();                                                // 36
    auto& sign = s.CreateObject("Sign", &cam.transform());
    sign.AddComponent<MeshRenderer>();
    auto& bb = sign.AddComponent<Billboard>();                                // 38
    bb.cam = Ref<Transform>(cam.transform());
    a.late.push_back(&bb);
    tweened.push_back(&sign.transform());
    auto& seq = s.CreateObject("Events");
    seq.AddComponent<Sequencer>().sign = Ref<GameObject>(sign);
    seq.AddComponent<MeshRenderer>();                                         // 40
    for (size_t i = 0; i < tweened.size(); ++i) {
        Transform& t = *tweened[i];
        TweenHandle h = i % 2 ? tween::LocalMoveTo(t, t.localPosition() + Vec3(0, 0.05f, 0), 0.7f)
                              : tween::ScaleTo(t, 1.05f, 0.9f);
        h.SetLoops(-1, LoopType::Yoyo);
    }
    return a;
}

constexpr float kDt = 1.f / 60;

// Kept out of line so callgrind and profiles see each measured loop whole.
[[gnu::noinline]] void RunFrames(Runtime& rt, int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kDt);
}
// The same hooks as the anchor frame runs, called straight (FixedUpdate in 5
// frames of 6, as 1/60 s frames hold 0.02 s steps).
[[gnu::noinline]] void RunPlain(const Anchor& a, int n, int first = 0) {
    for (int i = first; i < first + n; ++i) {
        if (i % 6 != 5)
            for (Component* c : a.fixed) c->FixedUpdate();
        for (Component* c : a.update) c->Update();
        for (Component* c : a.late) c->LateUpdate();
    }
}

// Runs each measured loop between callgrind's zero and dump requests, so one
// run under callgrind writes one dump per figure (see bench/frame_cost.sh).
int FrameCost(int frames) {
    Setup();
    using Wall = std::chrono::steady_clock;
    auto ms = [](Wall::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    Clock::Reset();
    Runtime rt;
    Anchor a = BuildAnchor(rt.NewEmptyScene("anchor"));
    RunFrames(rt, 61);  // started, tweens playing, routines waiting
    CALLGRIND_ZERO_STATS;
    auto t0 = Wall::now();
    RunFrames(rt, frames);
    auto t1 = Wall::now();
    CALLGRIND_DUMP_STATS_AT("anchor");
    RunPlain(a, frames);
    auto t2 = Wall::now();
    CALLGRIND_DUMP_STATS_AT("plain");
    rt.NewEmptyScene("empty");
    RunFrames(rt, 61);
    CALLGRIND_ZERO_STATS;
    auto t3 = Wall::now();
    RunFrames(rt, frames);
    auto t4 = Wall::now();
    CALLGRIND_DUMP_STATS_AT("empty");
    std::printf("frames %d: anchor %.3f us, plain %.3f us, empty %.3f us per frame\n", frames,
                ms(t1 - t0) * 1e3 / frames, ms(t2 - t1) * 1e3 / frames, ms(t4 - t3) * 1e3 / frames);
    return 0;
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

// One frame of the anchor scene; the two baselines below run in the same
// process and the ratios (of CPU times) are printed after the table.
static void BM_AnchorFrame(benchmark::State& state) {
    Setup();
    Clock::Reset();
    Runtime rt;
    BuildAnchor(rt.NewEmptyScene("anchor"));
    RunFrames(rt, 61);
    for (auto _ : state) RunFrames(rt, 1);
}
BENCHMARK(BM_AnchorFrame);

static void BM_AnchorPlainHooks(benchmark::State& state) {
    Setup();
    Clock::Reset();
    Runtime rt;
    Anchor a = BuildAnchor(rt.NewEmptyScene("anchor"));
    RunFrames(rt, 61);
    int frame = 0;
    for (auto _ : state) RunPlain(a, 1, frame++);
}
BENCHMARK(BM_AnchorPlainHooks);

static void BM_EmptyFrame(benchmark::State& state) {
    Setup();
    Clock::Reset();
    Runtime rt;
    rt.NewEmptyScene("empty");
    RunFrames(rt, 61);
    for (auto _ : state) RunFrames(rt, 1);
}
BENCHMARK(BM_EmptyFrame);

namespace {
// Prints the table as usual, then the anchor frame as a ratio to its baselines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) ns_[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto get = [&](const char* n) {
            auto it = ns_.find(n);
            return it == ns_.end() ? 0.0 : it->second;
        };
        double anchor = get("BM_AnchorFrame"), plain = get("BM_AnchorPlainHooks"), empty = get("BM_EmptyFrame");
        if (anchor > 0 && empty > 0)
            std::printf("anchor frame / empty frame (CPU time): %.2f\n", anchor / empty);
        if (anchor > 0 && plain > 0 && empty > 0)
            std::printf("anchor frame engine share (anchor - empty - plain, CPU time): %.0f ns, %.2f x the plain hooks\n",
                        anchor - empty - plain, (anchor - empty - plain) / plain);
    }

private:
    std::map<std::string, double> ns_;
};
}  // namespace

int main(int argc, char** argv) {
    // --frame-cost N: the anchor scene and its baselines for N frames each,
    // once, for instruction counts under callgrind.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frame-cost") == 0) return FrameCost(std::max(1, std::atoi(argv[i + 1])));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
