/*
 * Draws panels into an image in memory and checks its pixels. Draw runs a frame so that styles,
 * layout and recorded content are current, clears the image and has UIRenderer paint the panel on
 * a software canvas; one panel unit is one pixel. One test instead goes through the application's
 * own render service. The last two tests create two Applications one after the other, since
 * registered sprites and text settings must not carry over from one to the next.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "render/Image.h"
#include "render/RenderService.h"
#include "render/RenderTexture.h"
#include "render/SoftwareCanvas.h"
#include "render/TextCache.h"
#include "ui/Image.h"
#include "core/Log.h"
#include "ui/Label.h"
#include "ui/Painter2D.h"
#include "ui/UIRenderer.h"
#include "ui/SpriteLibrary.h"

namespace UiTest {
namespace {

class UiRenderTest : public UiFixture {
protected:
    VisualElement* Box(VisualElement& parent, const std::string& css) {
        VisualElement* e = AddChild(parent);
        e->Style().SetText("position: absolute; " + css);
        return e;
    }
    void Draw() {
        // Must come first: the renderer draws from the layout and recordings this frame brings up
        // to date.
        Frames();
        frame.Fill(Color::Clear());
        SoftwareCanvas canvas(frame);
        UIRenderer::DrawPanel(panel, canvas);
    }
    // Compares each channel, alpha included, so an empty pixel does not match opaque black.
    static bool Near(Color a, Color b, float tolerance = 0.02f) {
        return std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance && std::fabs(a.b - b.b) < tolerance &&
               std::fabs(a.a - b.a) < tolerance;
    }
    Engine::Image frame{400, 300};
};

TEST_F(UiRenderTest, BackgroundsBordersOpacityAndClipping) {
    Box(Root(), "left: 10px; top: 10px; width: 100px; height: 50px; background-color: #FF0000; "
                "border-width: 4px; border-color: #000000");
    Box(Root(), "left: 200px; top: 10px; width: 50px; height: 50px; background-color: #0000FF; opacity: 0.5");
    VisualElement* clip = Box(Root(), "left: 0; top: 100px; width: 50px; height: 50px; overflow: hidden");
    Box(*clip, "left: 0; top: 0; width: 200px; height: 50px; background-color: #00FF00");
    VisualElement* moved = Box(Root(), "left: 300px; top: 200px; width: 20px; height: 20px; background-color: #FFFFFF");
    moved->Style().SetTranslate(Vector2{40, 0});
    Draw();
    EXPECT_TRUE(Near(frame.GetPixel(60, 35), Color(1, 0, 0, 1)));
    EXPECT_TRUE(Near(frame.GetPixel(11, 35), Color::Black())) << "the border lies inside the box";
    EXPECT_TRUE(Near(frame.GetPixel(5, 5), Color::Clear()));
    EXPECT_NEAR(frame.GetPixel(225, 35).a, 0.5f, 0.02f);
    EXPECT_TRUE(Near(frame.GetPixel(25, 125), Color(0, 1, 0, 1)));
    EXPECT_TRUE(Near(frame.GetPixel(100, 125), Color::Clear())) << "clipped by overflow hidden";
    // The box moves from x 300..320 to x 340..360, so x 350 is filled and x 310 is empty.
    EXPECT_TRUE(Near(frame.GetPixel(350, 210), Color::White()));
    EXPECT_TRUE(Near(frame.GetPixel(310, 210), Color::Clear())) << "translated away";
}

// A rounded box whose bottom border is thicker keeps its round corners: nothing drawn at the
// corner, the border colour along the bottom lip, the background inside.
TEST_F(UiRenderTest, RoundedCornersSurviveBordersOfDifferentWidths) {
    Box(Root(), "left: 10px; top: 10px; width: 120px; height: 80px; background-color: #FF0000; border-radius: 30px; "
                "border-width: 4px; border-bottom-width: 16px; border-color: #000000");
    Draw();
    // The corner's circle has its centre at {40, 40} and radius 30; {12, 12} is about 39.6 away
    // and so outside it, though inside the box's rectangle.
    EXPECT_TRUE(Near(frame.GetPixel(12, 12), Color::Clear())) << "top left corner";
    EXPECT_TRUE(Near(frame.GetPixel(128, 88), Color::Clear())) << "bottom right corner";
    EXPECT_TRUE(Near(frame.GetPixel(70, 82), Color::Black())) << "the bottom lip";
    EXPECT_TRUE(Near(frame.GetPixel(70, 12), Color::Black())) << "the top border";
    EXPECT_TRUE(Near(frame.GetPixel(70, 40), Color(1, 0, 0, 1)));
}

TEST_F(UiRenderTest, PicturesAndCustomContent) {
    // The library is shared by the whole process, hence the Unregister at the end.
    SpriteLibrary::Shared().Register("dot", [](Canvas& c, RectF r, Color tint) {
        c.FillRect(r, Color(1, 0.8f, 0.2f, 1) * tint);
    });
    auto* icon = AddChild<UI::Image>(Root());
    icon->Style().SetText("position: absolute; left: 0; top: 0; width: 40px; height: 40px");
    icon->SetSprite("dot");
    RenderTexture texture(4, 4);
    texture.Create();
    texture.GetImage().Fill(Color(0, 0, 1, 1));
    VisualElement* bg = Box(Root(), "left: 100px; top: 0; width: 40px; height: 40px");
    bg->Style().SetBackgroundTexture(&texture);
    VisualElement* painted = Box(Root(), "left: 200px; top: 0; width: 100px; height: 100px");
    painted->SetGenerateVisualContent([](Painter2D& p) {
        p.lineWidth = 10.f;
        p.strokeColor = Color(1, 0, 0, 1);
        p.BeginPath();
        p.Arc({50, 50}, 45, -90.f, 0.f);
        p.Stroke();
    });
    Draw();
    EXPECT_TRUE(Near(frame.GetPixel(20, 20), Color(1, 0.8f, 0.2f, 1)));
    EXPECT_TRUE(Near(frame.GetPixel(120, 20), Color(0, 0, 1, 1), 0.05f));
    // The arc's centre is {250, 50} in the panel. {282, 18} is about 45.3 from it, inside the
    // stroke from 40 to 50; {218, 82} is as far away on the opposite side, where the arc does not
    // go.
    EXPECT_TRUE(Near(frame.GetPixel(282, 18), Color(1, 0, 0, 1))) << "on the quarter arc, upper right";
    EXPECT_TRUE(Near(frame.GetPixel(218, 82), Color::Clear())) << "the lower left stays empty";
    SpriteLibrary::Shared().Unregister("dot");
}

TEST_F(UiRenderTest, RichTextDrawsInItsColours) {
    if (!TextCache().HasFont(false)) GTEST_SKIP() << "no font";
    auto* label = AddChild<Label>(Root());
    label->Style().SetText("position: absolute; left: 0; top: 0; font-size: 40px; color: #FFFFFF");
    label->SetText("<color=#FF0000>MMMM</color>");
    Draw();
    int red = 0, white = 0;
    RectF r = label->WorldBound();
    // The label sits at {0, 0}, so its size alone bounds the loops. The high thresholds below
    // count solid glyph pixels and leave out blended edges.
    for (int y = 0; y < static_cast<int>(r.h); ++y)
        for (int x = 0; x < static_cast<int>(r.w); ++x) {
            Color c = frame.GetPixel(x, y);
            if (c.a > 0.9f && c.r > 0.9f && c.g < 0.1f) ++red;
            if (c.a > 0.9f && c.g > 0.9f) ++white;
        }
    EXPECT_GT(red, 50);
    // The style asks for white, so zero white pixels shows that the tag's colour replaced it.
    EXPECT_EQ(white, 0);
}

TEST_F(UiRenderTest, TheRenderServiceOverlayDrawsTheUI) {
    auto& render = app.GetService<RenderService>();
    render.SetScreenSize(400, 300);
    // Draw is not used here: the service must render during the frame by itself, at a size equal
    // to the panel.
    app.SetRenderWanted(true);
    Box(Root(), "left: 0; top: 0; width: 100px; height: 100px; background-color: #FF00FF");
    Frames();
    const Engine::Image& shot = render.LastFrame();
    ASSERT_EQ(shot.Width(), 400);
    EXPECT_TRUE(Near(shot.GetPixel(50, 50), Color(1, 0, 1, 1)));
}

TEST(UiSprites, WhatOneRunRegistersIsGoneInTheNext) {
    {
        // The scope ends the first run before the second Application is built; the check holds
        // whichever of the two clears the shared library.
        Application first;
        SpriteLibrary::Shared().Register("coin", [](Canvas&, RectF, Color) {});
        EXPECT_TRUE(SpriteLibrary::Shared().Has("coin"));
    }
    Application second;
    EXPECT_FALSE(SpriteLibrary::Shared().Has("coin"));
}

// Far wider than any font: 3 em a character.
class WideMeasurer : public TextMeasurer {
public:
    // Counts bytes, which equals characters for the plain text used here: "Hi" at 20 px is 2 * 20
    // * 3 = 120.
    float Width(std::string_view utf8, float size, bool) override { return static_cast<float>(utf8.size()) * size * 3.f; }
    float LineHeight(float size, bool) override { return size; }
};

TEST(UiText, WhatOneRunSetsForTextIsGoneInTheNext) {
    // Lays out one label on a panel of its own and returns its width. flex-start lets the text
    // decide that width, and constant pixel size keeps the units unscaled.
    auto labelWidth = [](Application& app) {
        Panel panel;
        auto settings = std::make_shared<PanelSettings>("test");
        settings->SetScaleMode(ScaleMode::ConstantPixelSize);
        panel.SetPanelSettings(settings);
        app.GetService<UIService>().AddPanel(panel);
        auto* label = panel.Root().AddNew<Label>();
        label->SetText("Hi");
        label->Style().SetText("align-self: flex-start; font-size: 20px");
        app.RunFrames(1);
        return label->Layout().w;
    };
    {
        Application first;
        LogCapture log;
        log.SetSilent(true);
        first.GetService<UIService>().SetTextMeasurer(std::make_shared<WideMeasurer>());
        EXPECT_FLOAT_EQ(labelWidth(first), 120.f);
        // This path is expected to fail, so the first run ends with no usable font; the second
        // must find one all the same.
        first.GetService<TextCache>().SetFontFile(false, "/nonexistent/font.ttf");
        EXPECT_FALSE(first.GetService<TextCache>().HasFont(false));
    }
    Application second;
    // 60 is half of the wide measurer's 120, so a leftover measurer would fail here.
    EXPECT_LT(labelWidth(second), 60.f) << "measured by the fonts again";
    EXPECT_TRUE(second.GetService<TextCache>().HasFont(false)) << "DejaVu Sans is needed (fonts-dejavu-core)";
}

}  // namespace
}  // namespace UiTest
