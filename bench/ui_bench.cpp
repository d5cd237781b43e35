// UI costs: resolving styles and laying out a 1,000-element document, and a frame in which
// nothing changed.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/Application.h"
#include "ui/Panel.h"
#include "ui/StyleSheet.h"
#include "ui/UIService.h"
#include "ui/VisualTreeAsset.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// The rules mix class, compound, child, descendant, type and pseudo-class selectors, so matching
// has varied work to do. The class names have to agree with the markup from MakeDocument; a
// renamed class would leave its rule matching nothing and make the benchmark cheaper without an
// error.
const char* kSheet = R"(
    .screen { flex-direction: column; padding: 24px; background-color: #CDEBFF; }
    .screen.alt .card { width: 480px; }
    .grid { flex-direction: row; flex-wrap: wrap; justify-content: space-between; }
    .card { width: 500px; margin: 8px; padding: 12px; border-width: 2px; border-color: #1E2A3A;
            border-radius: 24px; background-color: #8ED1FC; transition: scale 200ms ease-out; }
    .card:hover { scale: 1.05; }
    .card > .title { font-size: 56px; color: #FFFFFF; font-weight: bold; }
    .card .desc { font-size: 32px; color: #1E2A3A; white-space: normal; }
    .row { flex-direction: row; align-items: center; justify-content: flex-end; }
    .row > Button { width: 120px; height: 80px; margin-left: 8px; background-color: #FFC83D; }
    .row > Button.secondary { background-color: #7BC96F; }
    .icon { width: 64px; height: 64px; position: absolute; right: 12px; top: 12px; }
    Toggle { flex-direction: row; }
    .bool-field__input { width: 40px; height: 40px; }
    .toggle__checkmark { flex-grow: 1; }
    Toggle:checked .toggle__checkmark { background-color: #4DFF88; }
)";

// Each card writes eight elements of its own: the card, title, desc, icon, row, two buttons and a
// toggle. The .bool-field__input and .toggle__checkmark rules in the sheet match nothing written
// here directly.
std::string MakeDocument(int cards) {
    std::ostringstream xml;
    xml << "<UI><VisualElement name=\"screen\" class=\"screen\"><VisualElement class=\"grid\">";
    for (int i = 0; i < cards; ++i) {
        xml << "<VisualElement class=\"card\" name=\"card" << i << "\">"
            << "<Label class=\"title\" text=\"Perk " << i << "\"/>"
            << "<Label class=\"desc\" text=\"Attack <color=#FF4D4D>+" << i << "%</color> for every enemy\"/>"
            << "<VisualElement class=\"icon\"/>"
            << "<VisualElement class=\"row\"><Button text=\"Take\"/><Button class=\"secondary\" text=\"Skip\"/>"
            << "<Toggle label=\"Auto\"/></VisualElement></VisualElement>";
    }
    xml << "</VisualElement></VisualElement></UI>";
    return xml.str();
}

// The application is declared before the panel, so it is built first and destroyed last. Each
// benchmark makes its own Scene ahead of its timed loop, which keeps parsing and cloning out of
// the measurement.
struct Scene {
    Application app;
    Panel panel;
    VisualElement* screen = nullptr;
    size_t elements = 0;
    Scene() {
        UIService& ui = app.GetService<UIService>();
        ui.SetScreenSize({540.f, 960.f});
        ui.AddPanel(panel);
        panel.Root().AddStyleSheet(StyleSheet::Parse(kSheet, "bench.css"));
        // 100 cards of 11 elements: 1,100 elements with the screen, grid and root.
        VisualTreeAsset::Parse(MakeDocument(100), "bench.xml")->CloneTree(panel.Root());
        screen = panel.Root().Q("screen");
        // Counting the live tree, rather than multiplying cards by a constant, keeps the reported
        // counter right if the markup changes.
        panel.Root().Visit([this](VisualElement&) {
            ++elements;
            return true;
        });
        // One full frame runs here so that first-frame work is not charged to the timed loops.
        app.Step();
    }
};

void BM_StyleAndLayout1000(benchmark::State& state) {
    Scene s;
    bool alt = false;
    for (auto _ : state) {
        // A class on the top element restyles every element below it and changes every card's width.
        alt = !alt;
        // Flipping the flag on every pass matters, since setting the same state twice would change
        // nothing. The first pass turns the class on and cards go from 500px to 480px; the second
        // turns it off and they go back.
        s.screen->EnableClass("alt", alt);
        s.panel.Validate();
        benchmark::DoNotOptimize(s.panel.Root().Layout());
    }
    state.counters["elements"] = static_cast<double>(s.elements);
    // This is the panel's total at the end, not a figure per iteration.
    state.counters["layouts"] = static_cast<double>(s.panel.LayoutPasses());
}
BENCHMARK(BM_StyleAndLayout1000)->Unit(benchmark::kMillisecond);

void BM_UnchangedUiTick(benchmark::State& state) {
    Scene s;
    UIService& ui = s.app.GetService<UIService>();
    // Taken after the setup frame, so a difference at the end can only come from the timed ticks.
    const uint64_t layouts = s.panel.LayoutPasses();
    for (auto _ : state) ui.Tick(1.f / 60.f);
    if (s.panel.LayoutPasses() != layouts) state.SkipWithError("an unchanged frame laid out again");
    state.counters["elements"] = static_cast<double>(s.elements);
}
BENCHMARK(BM_UnchangedUiTick)->Unit(benchmark::kMicrosecond);

void BM_UnchangedFrame(benchmark::State& state) {
    Scene s;
    // Steps the whole application, where BM_UnchangedUiTick ticks the UI service alone; the gap
    // between the two is the rest of the frame.
    for (auto _ : state) s.app.Step();
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadAndClone1000(benchmark::State& state) {
    const std::string xml = MakeDocument(100);
    for (auto _ : state) {
        // The asset and the tree are both locals of the loop body, so releasing them is part of
        // the measured time.
        auto asset = VisualTreeAsset::Parse(xml, "bench.xml");
        auto tree = asset->CloneTree();
        benchmark::DoNotOptimize(tree.get());
    }
}
BENCHMARK(BM_LoadAndClone1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
