/*
 * Builds one UI page from inline markup and two style sheets, lets the application run it
 * headless, and judges the result by reading pixels. The particle elements get their manager only
 * after the tree is loaded, because the test has to find them in it first. Rendering is then
 * switched on and 24 frames are stepped, so that each effect has a texture and the render service
 * holds a finished frame. The checks go from the effects' own textures to the composed frame, and
 * end with the requirement that no error was logged.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Quoril/UI/Components/RadialProgress.h"
#include "Quoril/UI/Components/SlideToggle.h"
#include "Quoril/UIParticle/UIParticleManager.h"
#include "Quoril/UIParticle/UIParticleVisualElement.h"
#include "UiControlsFixture.h"
#include "content/ContentService.h"
#include "core/GameObject.h"
#include "render/RenderService.h"
#include "render/RenderTexture.h"
#include "ui/UIAssets.h"

namespace UiControlsTest {
namespace {

using namespace Engine::UI;
using Quoril::UIParticle::UIParticleManager;
using Quoril::UIParticle::UIParticleVisualElement;

// The controls and particle elements as a document at the reference size, drawn headless into
// the 540 x 960 frame. With CLAWDROP_SHOT_DIR set, the frame is also written there as a PNG.
class UiRenderTest : public UiControlsFixture {};

TEST_F(UiRenderTest, ControlsAndParticleElementsDrawHeadless) {
    // The settings and the screen size come first because they fix panel.Scale(), which the pixel
    // checks below use to turn panel units into frame pixels.
    panel.SetPanelSettings(std::make_shared<PanelSettings>("reference"));
    ui.SetScreenSize({540.f, 960.f});
    Engine::GameObject* managerObject =
        app.GetService<Engine::ContentService>().Instantiate(std::string("ui/UIParticleManager"));
    auto* manager = managerObject->GetComponent<UIParticleManager>();
    ASSERT_NE(manager, nullptr);

    Root().AddStyleSheet(UIAssets::Current().LoadStyleSheet("ui/UIControls.css"));
    Root().AddStyleSheet(StyleSheet::Parse(R"(
        .page { flex-grow: 1; background-color: #8ED1FC; align-items: center; padding-top: 80px; }
        .panel { width: 900px; padding: 40px; margin-bottom: 40px; border-radius: 40px; border-width: 4px;
                 border-color: #1E2A3A; background-color: rgba(255, 255, 255, 0.92); align-items: center; }
        .row { flex-direction: row; align-items: center; justify-content: space-around; width: 820px; }
        .frame { width: 820px; height: 300px; background-color: #1E2A3A; border-radius: 24px; }
        .screen16x9 { flex-grow: 1; background-color: #7BC96F; border-radius: 16px; }
        .fx { width: 360px; height: 360px; border-radius: 24px; background-color: #1E2A3A; }
        .caption { font-size: 44px; font-weight: bold; color: #1E2A3A; margin-top: 12px; }
    )", "page.css"));
    Load(R"(<VisualElement class="page">
        <VisualElement class="panel">
          <AspectRatioElement class="frame" width="16" height="9"><VisualElement class="screen16x9"/></AspectRatioElement>
          <Label class="caption" text="16:9 inside a wide frame"/>
        </VisualElement>
        <VisualElement class="panel">
          <VisualElement class="row">
            <RadialProgress name="ring" width="true" progress="65"/>
            <RadialProgress name="over" width="true" progress="130" class="cooldown"/>
            <RadialProgress name="under" width="true" progress="-20"/>
          </VisualElement>
          <SlideToggle name="sound" label="Sound" IsOn="true"/>
          <SlideToggle name="vibration" label="Vibration"/>
        </VisualElement>
        <VisualElement class="panel">
          <VisualElement class="row">
            <UIParticleVisualElement name="sparks" class="fx" type="Sparks"/>
            <UIParticleVisualElement name="pick" class="fx" type="PerkSelectionParticle" )"
         "\u0131s-single-usage=\"true\"" R"(/>
          </VisualElement>
          <Label class="caption" text="shared sparks, a perk pick burst"/>
        </VisualElement>
      </VisualElement>)");
    // The 361 px set below differs from the 360 px in .fx, so it is a real change of style and not
    // the same value again.
    for (auto* e : Root().QueryAllOfType<UIParticleVisualElement>()) e->InjectDependency(*manager);
    // Injected after the first layout: the next change shows them.
    for (auto* e : Root().QueryAllOfType<UIParticleVisualElement>()) e->Style().SetHeight(Length::Px(361.f));
    app.SetRenderWanted(true);
    Frames(24);

    auto* sparks = Root().Q<UIParticleVisualElement>("sparks");
    auto* pick = Root().Q<UIParticleVisualElement>("pick");
    ASSERT_NE(sparks->ShownTexture(), nullptr);
    ASSERT_NE(pick->ShownTexture(), nullptr);
    for (auto* texture : {sparks->ShownTexture(), pick->ShownTexture()}) {
        ASSERT_TRUE(texture->IsCreated()) << "its camera rendered into it";
        // Counts every fourth pixel both ways, so a 100 by 100 image would give 625 samples, of
        // which more than 10 must be over 20 % opaque.
        int lit = 0;
        const Engine::Image& image = texture->GetImage();
        for (int y = 0; y < image.Height(); y += 4)
            for (int x = 0; x < image.Width(); x += 4) lit += image.GetPixel(x, y).a > 0.2f ? 1 : 0;
        EXPECT_GT(lit, 10) << texture->Name() << " holds the effect";
    }

    const Engine::Image& frame = app.GetService<Engine::RenderService>().LastFrame();
    // Just right of its top the 65 % ring is drawn in the sheet's progress colour; on its left
    // (three quarters round) only the track shows.
    const Engine::RectF ring = Root().Q("ring")->WorldBound();
    // WorldBound is in panel units and GetPixel takes frame pixels, hence the factor: at a scale
    // of 0.5 a ring at x = 400 is read at pixel 200.
    const float s = panel.Scale();
    const int cx = static_cast<int>((ring.x + ring.w / 2.f) * s);
    const Engine::Color top = frame.GetPixel(cx + 3, static_cast<int>(ring.y * s + 1.f));
    EXPECT_GT(top.r, 0.9f);
    EXPECT_GT(top.g, 0.7f);
    EXPECT_LT(top.b, 0.4f);
    // 65 % of a full turn is 234 degrees and the left edge lies at 270, so the arc has ended
    // before it.
    const Engine::Color left = frame.GetPixel(static_cast<int>(ring.x * s + 1.f), static_cast<int>((ring.y + ring.h / 2.f) * s));
    EXPECT_LT(left.r + left.g + left.b, 0.6f);
    // Inside the particle element something other than its dark background shows.
    const Engine::RectF fx = pick->WorldBound();
    // The background #1E2A3A sums to (30 + 42 + 58) / 255, about 0.51, so a pixel above 1.2 cannot
    // be bare background.
    int bright = 0;
    for (float y = fx.y; y < fx.Bottom(); y += 6.f)
        for (float x = fx.x; x < fx.Right(); x += 6.f) {
            const Engine::Color c = frame.GetPixel(static_cast<int>(x * s), static_cast<int>(y * s));
            bright += (c.r + c.g + c.b) > 1.2f ? 1 : 0;
        }
    EXPECT_GT(bright, 5);

    if (const char* dir = std::getenv("CLAWDROP_SHOT_DIR")) {
        EXPECT_TRUE(frame.SavePng(std::string(dir) + "/uictl-controls.png"));
    }
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace UiControlsTest
