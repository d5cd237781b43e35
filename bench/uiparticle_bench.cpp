// UI particle costs on the shipped content: starting a single-use burst (the perk pick's), a
// drawn frame while a burst plays inside a UI element beside the same frame without it, and a
// burst's whole life (start, its frames, return) headless.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Boot/GameBoot.h"
#include "Quoril/UIParticle/UIParticleManager.h"
#include "Quoril/UIParticle/UIParticleVisualElement.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "render/RenderService.h"
#include "ui/Panel.h"
#include "ui/PanelSettings.h"
#include "ui/StyleSheet.h"
#include "ui/UIService.h"
#include "ui/VisualTreeAsset.h"

using namespace Engine;
using namespace Engine::UI;
using Quoril::UIParticle::UIParticleManager;
using Quoril::UIParticle::UIParticleVisualElement;

namespace {

// A 540 x 960 frame with one document at the reference size: a panel and the perk pick's
// particle element (single-use, 360 x 360 at the reference size), hidden until shown.
struct Stage {
    Application app;
    Panel panel;
    UIParticleManager* manager = nullptr;
    UIParticleVisualElement* element = nullptr;
    LogCapture quiet;

    Stage() {
        Log::SetMinimumLevel(LogLevel::Error);
        RegisterGameTypes();
        app.GetService<ContentService>().Configure({});
        GameObject* object = app.GetService<ContentService>().Instantiate(std::string("ui/UIParticleManager"));
        GameObject::DontDestroyOnLoad(object);
        manager = object->GetComponent<UIParticleManager>();
        app.GetService<RenderService>();
        UIService& ui = app.GetService<UIService>();
        ui.SetScreenSize({540.f, 960.f});
        ui.AddPanel(panel);
        panel.Root().AddStyleSheet(StyleSheet::Parse(
            ".page { flex-grow: 1; background-color: #8ED1FC; align-items: center; justify-content: center; }"
            ".fx { width: 360px; height: 360px; background-color: #1E2A3A; border-radius: 24px; display: none; }",
            "bench.css"));
        VisualTreeAsset::Parse("<UI><VisualElement class=\"page\"><UIParticleVisualElement name=\"pick\" class=\"fx\" "
                               "type=\"PerkSelectionParticle\" \u0131s-single-usage=\"true\"/></VisualElement></UI>",
                               "bench.xml")
            ->CloneTree(panel.Root());
        element = panel.Root().Q<UIParticleVisualElement>("pick");
        element->InjectDependency(*manager);
        app.Step();
    }
    void Show(bool shown) { element->Style().SetDisplay(shown ? Display::Flex : Display::None); }
    // Runs frames until the shown burst has given its texture back.
    int RunOutBurst() {
        int frames = 0;
        while (element->ShownTexture() && frames < 600) {
            app.Step();
            ++frames;
        }
        return frames;
    }
};

void BM_UIParticleBurstStart(benchmark::State& state) {
    Stage s;
    int frames = 0;
    for (auto _ : state) {
        s.Show(true);
        s.app.Step();  // the layout shows the element: the burst is asked for and set up
        state.PauseTiming();
        if (!s.element->ShownTexture()) state.SkipWithError("no burst started");
        frames = s.RunOutBurst();
        s.Show(false);
        s.app.Step();
        state.ResumeTiming();
    }
    state.counters["burstFrames"] = frames;
    state.counters["texturesMade"] = static_cast<double>(s.manager->Textures().CreatedCount());
}
BENCHMARK(BM_UIParticleBurstStart)->Unit(benchmark::kMicrosecond);

void BM_UIParticleBurstLifeHeadless(benchmark::State& state) {
    Stage s;
    for (auto _ : state) {
        s.Show(true);
        s.app.Step();
        s.RunOutBurst();
        s.Show(false);
        s.app.Step();
    }
}
BENCHMARK(BM_UIParticleBurstLifeHeadless)->Unit(benchmark::kMillisecond);

// One drawn frame (cameras into textures, the world, the UI) with a burst playing, restarted
// whenever it ends; arg 0: the same frame with the element hidden.
void BM_DrawnFrameWithUIParticleBurst(benchmark::State& state) {
    Stage s;
    const bool withBurst = state.range(0) != 0;
    s.app.SetRenderWanted(true);
    s.Show(withBurst);
    s.app.Step();
    for (auto _ : state) {
        if (withBurst && !s.element->ShownTexture()) {
            // A new appearance starts the next burst.
            s.element->Style().SetWidth(Length::Px(s.element->ResolvedWidth() > 360.f ? 360.f : 361.f));
        }
        s.app.Step();
    }
    state.counters["burst"] = withBurst ? 1 : 0;
}
BENCHMARK(BM_DrawnFrameWithUIParticleBurst)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
