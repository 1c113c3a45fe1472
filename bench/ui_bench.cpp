// UI cost per frame: laying out and listing 200 elements for the renderer,
// and the pointer step (hit tests) while a finger is held over them.
#include <benchmark/benchmark.h>

#include "platform/core/transform.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

using namespace eng;

namespace {

// 20 panels of 10 elements (image + text rows and buttons): 200 elements
// plus their panels, two levels deep.
void BuildMenu(Scene& scene, int elements) {
    GameObject& root = scene.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    const int per_panel = 10;
    // Rounds the panel count up: 200 elements make 20 panels, while 205 would make 21 with 5
    // elements in the last.
    for (int p = 0; p * per_panel < elements; ++p) {
        GameObject& panel = scene.CreateObject("Panel", &root.transform());
        auto& pr = panel.AddComponent<UIRect>();
        pr.anchorMin = {0, 0};
        pr.anchorMax = {1, 1};
        // Differs from panel to panel, from -40 for the first to -59 for the twentieth, so no two
        // panels share a size.
        pr.sizeDelta = {-40.f - p, -40.f - p};
        for (int i = 0; i < per_panel && p * per_panel + i < elements; ++i) {
            GameObject& e = scene.CreateObject("Item", &panel.transform());
            auto& r = e.AddComponent<UIRect>();
            r.anchorMin = r.anchorMax = {0.5f, 1.f};
            r.pivot = {0.5f, 1.f};
            r.sizeDelta = {800, 120};
            // Rows are 120 high and 150 apart, leaving gaps of 30. The offset runs from -20 for
            // row 0 to -1370 for row 9.
            r.SetAnchoredPosition({0, -20.f - 150.f * i});
            // A full panel gets four buttons (rows 0, 3, 6 and 9), three texts (1, 4 and 7) and
            // three plain images (2, 5 and 8).
            if (i % 3 == 0) {
                e.AddComponent<Image>().SetFillAmount(0.5f);
                e.AddComponent<Button>();
            } else if (i % 3 == 1) {
                e.AddComponent<Text>().text = "Item " + std::to_string(i);
            } else {
                e.AddComponent<Image>();
            }
        }
    }
}

void BM_UiDrawList(benchmark::State& state) {
    const int elements = static_cast<int>(state.range(0));
    Runtime rt;
    Scene& scene = rt.NewEmptyScene("bench");
    BuildMenu(scene, elements);
    // Kept outside the loop so that its storage can be reused from one iteration to the next.
    std::vector<UiDrawItem> items;
    for (auto _ : state) {
        Ui::BuildDrawList(scene, items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = static_cast<double>(items.size());
    // Counts the elements asked for, without their panels. The "items" counter above gives the
    // length of the draw list instead.
    state.SetItemsProcessed(state.iterations() * elements);
}

void BM_UiStepWhileHeld(benchmark::State& state) {
    const int elements = static_cast<int>(state.range(0));
    Runtime rt;
    Scene& scene = rt.NewEmptyScene("bench");
    BuildMenu(scene, elements);
    bool first = true;
    // The second field is true on the first call alone: the press happens once, and later steps
    // see a finger that is already down.
    Ui::SetPointerSource([&first] {
        PointerState p{true, first, false, {540, 1840}};  // over the first button
        first = false;
        return p;
    });
    for (auto _ : state) Ui::Step(scene);
    // The source refers to the local variable first, so it must be removed before this function
    // returns.
    Ui::SetPointerSource(nullptr);
    state.SetItemsProcessed(state.iterations() * elements);
}

void BM_UiFrame(benchmark::State& state) {
    const int elements = static_cast<int>(state.range(0));
    Runtime rt;
    BuildMenu(rt.NewEmptyScene("bench"), elements);
    std::vector<UiDrawItem> items;
    for (auto _ : state) {
        rt.Frame(1.f / 60);
        // The runtime is made without a renderer, so the list is built here to count its cost
        // along with the frame's.
        Ui::BuildDrawList(rt.scene(), items);
    }
    state.SetItemsProcessed(state.iterations() * elements);
}

}  // namespace

// The argument reaches the function as state.range(0), the number of elements.
BENCHMARK(BM_UiDrawList)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiStepWhileHeld)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiFrame)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
