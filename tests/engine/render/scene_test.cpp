/*
 * Builds small scenes in an Application, draws them through its RenderService and compares pixels
 * of the frame, or of a PNG saved from it, with the expected colours. World points go through the
 * camera to screen points, whose y counts up from the bottom, and are then flipped to image rows,
 * which count down from the top. Headless, running frames draws nothing by itself: a picture comes
 * from a direct RenderFrame call or from a requested screenshot. The last test leaves the
 * Application out and draws straight into a WindowRenderer.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>

#include "core/Log.h"
#include "render/Light2D.h"
#include "render/RenderTexture.h"
#include "render/SoftwareCanvas.h"
#include "render/TextCache.h"
#include "RenderFixture.h"

using namespace Engine;
using namespace RenderTest;

namespace {
const Color kSky = Color::FromHex("#8ED1FC");
const Color kCoin = Color::FromHex("#FFC83D");
const Color kRed = Color::FromHex("#FF4D4D");
const Color kGreen = Color::FromHex("#4E9A45");

// Pixel of the frame at a world point (y counted from the top of the image).
Color FrameAt(RenderService& rs, Camera& cam, Vector3 world) {
    // Row 0 is the top of the frame, so the y of the screen point is subtracted from the last row:
    // with a height of 960, a screen y of 0 reads row 959. The point must lie in view, as nothing
    // here clamps it.
    Vector3 s = cam.WorldToScreenPoint(world);
    return rs.LastFrame().GetPixel(int(s.x), rs.ScreenHeight() - 1 - int(s.y));
}

Color PngPixel(SDL_Surface* s, int x, int y) {
    Uint8 r, g, b, a;
    Uint32 p = 0;
    // Rows are stepped by pitch and not by width times pixel size, because SDL may pad the end of
    // a row.
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    // Copies just the bytes one pixel has. p starts at zero, so a 3-byte pixel leaves the
    // remaining byte clear, and memcpy avoids reading a Uint32 from an unaligned address.
    std::memcpy(&p, row, s->format->BytesPerPixel);
    SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}
}  // namespace

// The sprites are created in an order that differs from the expected one, so creation order alone
// cannot pass. Only sameA and sameB tie on layer, order and depth, and there the one enabled first
// is drawn first.
TEST(DrawOrder, SortingLayerThenOrderThenDepthThenEnableOrder) {
    Application app;
    Camera& cam = MakeCamera();
    SortingLayers::Define("Background", -10);
    // Sprites that name no layer fall between these two, at -10 and 10.
    SortingLayers::Define("Foreground", 10);
    ShapeRenderer& front = MakeSprite("front", {0, 0, 0}, kRed);
    front.SetSortingLayerName("Foreground");
    ShapeRenderer& highOrder = MakeSprite("highOrder", {0, 0, 0}, kRed);
    highOrder.sortingOrder = 5;
    ShapeRenderer& near = MakeSprite("near", {0, 0, -1}, kRed);
    ShapeRenderer& far = MakeSprite("far", {0, 0, 3}, kRed);
    ShapeRenderer& back = MakeSprite("back", {0, 0, -5}, kRed);
    back.SetSortingLayerName("Background");
    // A high order and the nearest depth (z -5) must both lose to the lower layer: back is still
    // drawn first.
    back.sortingOrder = 100;
    ShapeRenderer& sameA = MakeSprite("sameA", {0, 0, 0}, kRed);
    ShapeRenderer& sameB = MakeSprite("sameB", {0, 0, 0}, kRed);

    // Within the default layer and order 0, a larger z is farther away and drawn earlier: far (3),
    // then the two at 0, then near (-1). highOrder follows near although it lies behind it,
    // because order is compared before depth.
    std::vector<Renderer*> expected{&back, &far, &sameA, &sameB, &near, &highOrder, &front};
    EXPECT_EQ(app.GetService<RenderService>().VisibleRenderers(cam), expected);

    // The last drawn covers the others.
    front.color = kCoin;
    // front shares its position with most of the other sprites but now has its own colour, so the
    // pixel shows who was painted last.
    app.GetService<RenderService>().RenderFrame();
    ExpectColorNear(FrameAt(app.GetService<RenderService>(), cam, {0, 0, 0}), kCoin);
}

TEST(DrawOrder, CameraSkipsCulledLayersAndWhatIsOutOfView) {
    Application app;
    Camera& cam = MakeCamera();
    // Placed well towards a corner, so a view computed too small would lose it, while x = 7 lies
    // past the side edge.
    ShapeRenderer& inView = MakeSprite("inView", {4.5f, 8.5f, 0}, kRed);
    MakeSprite("outOfView", {7.f, 0.f, 0}, kRed);
    ShapeRenderer& hidden = MakeSprite("hidden", {0, 0, 0}, kRed);
    hidden.gameObject().SetLayer(5);
    // Clears bit 5 and leaves the other bits set, so only objects on layer 5 are hidden from this
    // camera.
    cam.cullingMask = ~(1u << 5);
    ShapeRenderer& disabled = MakeSprite("disabled", {0, 0, 0}, kRed);
    disabled.SetEnabled(false);
    // Comparing the whole list shows that the three others were dropped, each for a different
    // reason: out of view, culled layer, disabled.
    EXPECT_EQ(app.GetService<RenderService>().VisibleRenderers(cam), std::vector<Renderer*>{&inView});
}

TEST(RenderScene, HeadlessScreenshotShowsSpritesBackgroundAndText) {
    // The red pixel count below means nothing without a font, so the test stops here if there is
    // none.
    ASSERT_TRUE(TextCache().HasFont(true));
    TempDir dir;
    Application app;
    Camera& cam = MakeCamera(kSky);
    ShapeRenderer& box = MakeSprite("box", {-2.f, 3.f, 0.f}, kCoin, {2.f, 2.f}, SpriteShape::RoundedBox);
    box.outlineColor = Color::FromHex("#8A6A10");
    box.outlineWidth = 0.08f;
    // Centred at y -7 with a height of 4, the ground covers y -9 to -5, so the sample at y -8 lies
    // inside it.
    MakeSprite("ground", {0.f, -7.f, 0.f}, kGreen, {10.f, 4.f});
    GameObject* label = GameObject::Create("label");
    label->transform().SetPosition({2.f, -1.f, 0.f});
    TextRenderer& text = label->AddComponent<TextRenderer>();
    text.text = "-88";
    text.bold = true;
    text.fontSize = 1.2f;
    text.color = kRed;

    RenderService& rs = app.GetService<RenderService>();
    // The request has to come before the frames run: it is what makes rendering wanted for frame 3
    // in a headless run.
    rs.RequestScreenshot(dir.File("frame3.png"), 3);
    EXPECT_TRUE(app.RenderWanted());
    app.RunFrames(3);
    EXPECT_EQ(rs.FramesRendered(), 1u);  // only the frame the shot needs
    ASSERT_TRUE(std::filesystem::exists(dir.File("frame3.png")));

    SDL_Surface* png = IMG_Load(dir.File("frame3.png").c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 540);
    EXPECT_EQ(png->h, 960);
    // The same flip as in FrameAt, but with the height of the loaded PNG.
    auto at = [&](Vector3 world) {
        Vector3 s = cam.WorldToScreenPoint(world);
        return PngPixel(png, int(s.x), png->h - 1 - int(s.y));
    };
    ExpectColorNear(at({-2.f, 3.f, 0.f}), kCoin);
    ExpectColorNear(at({3.f, 6.f, 0.f}), kSky);
    ExpectColorNear(at({0.f, -8.f, 0.f}), kGreen);
    // Text: red pixels around the label and none elsewhere in its row band.
    int red = 0, strayRed = 0;
    for (int y = 0; y < png->h; ++y)
        for (int x = 0; x < png->w; ++x) {
            Color c = PngPixel(png, x, y);
            // kRed is about (1.0, 0.30, 0.30) and passes. The coin colour has full red too but a
            // green of about 0.78, and the sky has a red of about 0.56, so neither is counted.
            if (c.r > 0.9f && c.g < 0.45f && c.b < 0.45f) {
                // Undoes the flip, turning an image row back into a screen y before going to world
                // space. Pixels within 1.5 by 0.9 units of the label's centre (2, -1) count as
                // text, the rest as stray.
                Vector3 w = cam.ScreenToWorldPoint({float(x), float(png->h - 1 - y), 10.f});
                (std::fabs(w.x - 2.f) < 1.5f && std::fabs(w.y + 1.f) < 0.9f ? red : strayRed)++;
            }
        }
    SDL_FreeSurface(png);
    // A loose lower bound, since the exact number of pixels depends on the font's glyphs.
    EXPECT_GT(red, 100);
    EXPECT_EQ(strayRed, 0);
    EXPECT_FALSE(app.RenderWanted());  // back off once the shot is written
}

TEST(RenderScene, LastFrameShotIsWrittenByFinish) {
    TempDir dir;
    Application app;
    MakeCamera(kSky);
    ShapeRenderer& mover = MakeSprite("mover", {0, 0, 0}, kRed);
    RenderService& rs = app.GetService<RenderService>();
    // Frame -1 means the last frame. Which one that is stays open until Finish is called, so no
    // file can exist before then.
    rs.RequestScreenshot(dir.File("last.png"), -1);
    app.RunFrames(4);
    // Moved after four frames, so red at x = 3 proves that the final state was drawn and not an
    // earlier one.
    mover.transform().SetPosition({3.f, 0.f, 0.f});
    app.RunFrames(1);
    EXPECT_EQ(rs.FramesRendered(), 0u);  // headless, only the shot's frame is drawn, once
    EXPECT_FALSE(std::filesystem::exists(dir.File("last.png")));
    EXPECT_TRUE(rs.Finish());
    EXPECT_EQ(rs.FramesRendered(), 1u);
    SDL_Surface* png = IMG_Load(dir.File("last.png").c_str());
    ASSERT_NE(png, nullptr);
    Camera* cam = Camera::Main();
    Vector3 s = cam->WorldToScreenPoint({3.f, 0.f, 0.f});
    ExpectColorNear(PngPixel(png, int(s.x), png->h - 1 - int(s.y)), kRed);
    SDL_FreeSurface(png);

    // A frame never reached is reported, not silently skipped.
    rs.RequestScreenshot(dir.File("never.png"), 1000);
    // Must exist before Finish runs, as that call logs the error being looked for.
    LogCapture log;
    log.SetSilent(true);
    EXPECT_FALSE(rs.Finish());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "1000"));
}

TEST(RenderScene, EmissionAddsToTheSpriteAndTheGlobalLightDimsTheWorldButNotTheOverlay) {
    Application app;
    Camera& cam = MakeCamera(Color::Black());
    ShapeRenderer& hero = MakeSprite("hero", {0, 0, 0}, Color(0.4f, 0.2f, 0.2f));
    ShapeRenderer& other = MakeSprite("other", {2, 0, 0}, Color(0.4f, 0.2f, 0.2f));
    RenderService& rs = app.GetService<RenderService>();
    EXPECT_TRUE(hero.material().HasProperty("_EmissionColor"));
    EXPECT_FALSE(hero.material().HasProperty("_Glow"));
    // Emission is added to the sprite's own colour: 0.4 + 0.5 = 0.9 for red and 0.2 + 0.5 = 0.7
    // for green and blue.
    hero.material().SetColor("_EmissionColor", Color(0.5f, 0.5f, 0.5f, 1.f));
    rs.RenderFrame();
    ExpectColorNear(FrameAt(rs, cam, {0, 0, 0}), Color(0.9f, 0.7f, 0.7f));
    ExpectColorNear(FrameAt(rs, cam, {2, 0, 0}), Color(0.4f, 0.2f, 0.2f));  // its own material only
    // Back to no emission, so the lighting checks below start from the plain sprite colour.
    hero.material().SetColor("_EmissionColor", Color::Black());

    GameObject* lightObject = GameObject::Create("light");
    Light2D& light = lightObject->AddComponent<Light2D>();
    light.SetIntensity(0.5f);
    // Drawn in frame pixels from the top left corner, in the same colour as the sprites. At
    // intensity 0.5 a sprite drops to (0.2, 0.1, 0.1) while this square keeps its value.
    auto overlay = rs.overlayDraw.Add([](Canvas& c) { c.FillRect({0, 0, 10, 10}, Color(0.4f, 0.2f, 0.2f)); });
    rs.RenderFrame();
    ExpectColorNear(FrameAt(rs, cam, {0, 0, 0}), Color(0.2f, 0.1f, 0.1f));
    ExpectColorNear(rs.LastFrame().GetPixel(5, 5), Color(0.4f, 0.2f, 0.2f));
    // Opts a single sprite out of the light, which is still on, so its full colour returns.
    other.receiveLight = false;
    rs.RenderFrame();
    ExpectColorNear(FrameAt(rs, cam, {2, 0, 0}), Color(0.4f, 0.2f, 0.2f));
    overlay.Dispose();
}

TEST(RenderScene, TiledSpriteRepeatsItsPatternOverItsDrawnSize) {
    Application app;
    Camera& cam = MakeCamera(Color::Black());
    ShapeRenderer& bg = MakeSprite("bg", {0, 0, 0}, Color::White(), {4.f, 2.f});
    bg.drawMode = SpriteDrawMode::Tiled;
    // Puts the left edge at the object's x, so the sprite covers x 0 to 4 and y -1 to 1, and
    // growing it extends only the right side.
    bg.pivot = {0.f, 0.5f};
    bg.tileSize = {1.f, 1.f};
    bg.pattern = TilePattern::Checker;
    bg.patternColor = kRed;
    RenderService& rs = app.GetService<RenderService>();
    rs.RenderFrame();
    // Tiles from the left edge: (0..1) patterned, (1..2) plain, ...
    ExpectColorNear(FrameAt(rs, cam, {0.5f, -0.5f, 0}), kRed);
    // Tile columns 1 and 3 are plain in this row, and x = 4.5 is past the right edge at 4, where
    // the background shows.
    ExpectColorNear(FrameAt(rs, cam, {1.5f, -0.5f, 0}), Color::White());
    ExpectColorNear(FrameAt(rs, cam, {3.5f, -0.5f, 0}), Color::White());
    ExpectColorNear(FrameAt(rs, cam, {4.5f, -0.5f, 0}), Color::Black());
    // Growing the drawn size reveals more tiles of the same pattern.
    bg.SetSize({6.f, 2.f});
    rs.RenderFrame();
    // Now inside the sprite, in column 4, which is patterned like column 0: the tiles are
    // repeated, not stretched to the new size.
    ExpectColorNear(FrameAt(rs, cam, {4.5f, -0.5f, 0}), kRed);
}

TEST(RenderScene, WindowBackEndPresentsTheSameFrame) {
    // The dummy video driver stands in for a display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // Filled by Open when it returns no window. The test is then skipped, not failed, as a machine
    // may lack a video driver.
    std::string error;
    auto window = WindowRenderer::Open(64, 32, "test", 1, error);
    if (!window) GTEST_SKIP() << "no video driver: " << error;
    EXPECT_EQ(window->Width(), 64);
    Canvas& c = window->BeginFrame();
    c.Clear(kSky);
    // Radius 10 around the middle: (32, 16) is the centre, while (2, 2) is about 33 pixels away
    // and keeps the clear colour.
    c.FillCircle({32, 16}, 10, kRed);
    window->Present();
    // The frame must stay readable after Present.
    ExpectColorNear(window->Frame().GetPixel(32, 16), kRed);
    ExpectColorNear(window->Frame().GetPixel(2, 2), kSky);
}
