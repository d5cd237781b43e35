/*
 * Checks the camera's mappings between world, screen and viewport, the choice made by
 * Camera::Main, and the picture of a camera with a limited aspect. Screen points count pixels from
 * the bottom left and carry the distance from the camera in z, which is what lets a screen point
 * be turned back into a world point. Each test creates an Application before its cameras, and the
 * view size comes from the screen or from the target texture.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "render/RenderTexture.h"
#include "RenderFixture.h"

using namespace Engine;
using namespace RenderTest;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(Camera, GameCameraMapsTheWorldOntoThePortraitScreen) {
    Application app;  // 540 x 960
    Camera& cam = MakeCamera();
    EXPECT_EQ(Camera::Main(), &cam);
    EXPECT_EQ(cam.PixelWidth(), 540);
    EXPECT_EQ(cam.PixelHeight(), 960);
    // 18 units tall: the centre is the origin, the top edge y = 9, bottom-left pixel 0,0.
    ExpectNear(cam.WorldToScreenPoint({0.f, 0.f, 0.f}), {270.f, 480.f, 10.f}, 1e-3f);
    // Screen y grows upwards, so the top of the view lands on 960. The z of 10 is the distance
    // from the camera at z = -10 to the point at z = 0.
    ExpectNear(cam.WorldToScreenPoint({0.f, 9.f, 0.f}), {270.f, 960.f, 10.f}, 1e-3f);
    // One unit covers 960 / 18 = 53.33 pixels, so the left edge lies 270 / 53.33 = 5.0625 units
    // from the centre.
    ExpectNear(cam.ScreenToWorldPoint({0.f, 0.f, 10.f}), {-270.f / (960.f / 18.f), -9.f, 0.f}, 1e-4f);
}

TEST(Camera, ScreenAndWorldRoundTripForBothKindsAndManyAspects) {
    Application app;
    Camera& cam = MakeCamera();
    cam.transform().SetPosition({1.5f, -2.f, -10.f});
    const std::pair<int, int> sizes[] = {{540, 960}, {1080, 1920}, {960, 540}, {600, 600}, {320, 1000}};
    const Vector3 worlds[] = {{0.f, 0.f, 0.f}, {3.2f, 7.5f, 0.f}, {-4.f, -8.f, 2.f}, {10.f, -1.f, 5.f}};
    for (bool ortho : {true, false}) {
        cam.orthographic = ortho;
        cam.fieldOfView = 50.f;
        for (float rotation : {0.f, 30.f}) {
            cam.transform().SetRotation(rotation);
            for (auto [w, h] : sizes) {
                RenderTexture rt(w, h);
                // The target texture sets the pixel size and with it the aspect, so each size is
                // tried without touching the application's screen.
                cam.SetTargetTexture(&rt);
                SCOPED_TRACE(std::string(ortho ? "ortho " : "perspective ") + std::to_string(w) + "x" +
                             std::to_string(h) + " rot " + std::to_string(int(rotation)));
                for (Vector3 world : worlds) {
                    // The points lie at different z, so the perspective round trip works only if
                    // the depth kept in screen.z is used on the way back.
                    Vector3 screen = cam.WorldToScreenPoint(world);
                    ExpectNear(cam.ScreenToWorldPoint(screen), world, 2e-3f);
                }
                // The opposite direction, with its tolerance in pixels instead of world units. The
                // second point is 4 units from the camera, nearer than the z = 0 plane.
                for (Vector3 screen : {Vector3{0.f, 0.f, 10.f}, Vector3{w * 0.25f, h * 0.9f, 4.f}}) {
                    Vector3 world = cam.ScreenToWorldPoint(screen);
                    ExpectNear(cam.WorldToScreenPoint(world), screen, 2e-2f);
                }
            }
        }
    }
    // The textures were local to the loop, so the camera must let go of the last one before it is
    // used again.
    cam.SetTargetTexture(nullptr);
}

TEST(Camera, PerspectiveShrinksWithDistanceAndOrthographicDoesNot) {
    Application app;
    Camera& cam = MakeCamera();
    // Gives the width in pixels of one world unit at depth z.
    auto spread = [&](float z) { return cam.WorldToScreenPoint({1.f, 0.f, z}).x - cam.WorldToScreenPoint({0.f, 0.f, z}).x; };
    EXPECT_NEAR(spread(0.f), spread(20.f), 1e-3f);
    cam.orthographic = false;
    cam.fieldOfView = 60.f;
    EXPECT_NEAR(spread(0.f), 2.f * spread(10.f), 1e-2f);  // 10 vs 20 units away
    // At distance d the view is 2 d tan(fov/2) tall.
    float halfHeight = 10.f * std::tan(30.f * Mathf::Deg2Rad);
    // With a 60 degree field of view, half the view at distance 10 is 10 * tan(30) = 5.77 units,
    // so that height must meet the top edge of the screen.
    EXPECT_NEAR(cam.WorldToScreenPoint({0.f, halfHeight, 0.f}).y, 960.f, 0.05f);
}

TEST(Camera, MainPrefersTheTaggedCameraThenTheScreenCameraOfLeastDepth) {
    Application app;
    EXPECT_EQ(Camera::Main(), nullptr);
    GameObject* a = GameObject::Create("a");
    Camera& first = a->AddComponent<Camera>();
    first.depth = 5.f;
    GameObject* b = GameObject::Create("b");
    Camera& second = b->AddComponent<Camera>();
    second.depth = 1.f;
    // Neither camera is tagged yet, so the lower depth decides: 1 comes before 5.
    EXPECT_EQ(Camera::Main(), &second);
    RenderTexture rt(8, 8);
    second.SetTargetTexture(&rt);
    // A camera that draws into a texture no longer counts as a screen camera, so the other is
    // chosen despite its greater depth.
    EXPECT_EQ(Camera::Main(), &first);
    a->SetTag("MainCamera");
    b->SetActive(false);
    EXPECT_EQ(Camera::Main(), &first);
    // The tag does not keep an inactive camera eligible; with both objects off the result is null
    // again.
    a->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

// A camera limited to a portrait aspect keeps its column in a wide or square screen: nothing of the
// world is drawn into the bars beside it (neither its background nor a sprite reaching over them),
// the bars are black from the first frame on, and its screen mapping follows the narrowed viewport.
TEST(Camera, AnAspectLimitedCameraDrawsOnlyInsideItsColumn) {
    Application app;
    RenderService& rs = app.GetService<RenderService>();
    Camera& cam = MakeCamera(Color::FromHex("#8ED1FC"));
    cam.maxAspect = 9.f / 16.f;
    // At 40 units the hill is far wider than the column, which shows about 10.1 units, so it would
    // spill into the bars if drawing were not confined.
    MakeSprite("wide hill", {0.f, -3.f, 0.f}, Color::FromHex("#7BC96F"), {40.f, 2.f});
    const std::pair<int, int> sizes[] = {{960, 540}, {800, 800}, {540, 960}, {400, 1000}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        rs.SetScreenSize(w, h);
        rs.RenderFrame();
        // On a 960 x 540 screen the column is 540 * 9 / 16 = 303.75 wide and starts at x =
        // 328.125. On 400 x 1000 the screen is already narrower than the limit, so the column is
        // the full 400 and left is 0.
        const float column = std::min<float>(w, h * 9.f / 16.f);
        const float left = (w - column) * 0.5f;
        const Image& frame = rs.LastFrame();
        // Screen y counts from the bottom but image rows count from the top, hence the flip. With
        // h = 960 the hill is at y = 480 - 3 * 53.33 = 320, which is row 639.
        const int hillRow = h - 1 - int(cam.WorldToScreenPoint({0.f, -3.f, 0.f}).y);
        ExpectColorNear(frame.GetPixel(w / 2, hillRow), Color::FromHex("#7BC96F"));
        ExpectColorNear(frame.GetPixel(w / 2, 2), Color::FromHex("#8ED1FC"));
        // Narrow screens have no bars to sample. Otherwise the outermost pixels and those just
        // beyond each edge of the column are read, leaving a small gap for an edge that falls
        // between pixels.
        if (left >= 2.f) {
            for (int x : {0, int(left) - 2, int(left + column) + 1, w - 1}) {
                ExpectColorNear(frame.GetPixel(x, hillRow), Color::Black());
                ExpectColorNear(frame.GetPixel(x, 2), Color::Black());
            }
        }
        // The aspect is that of the narrowed viewport, not w / h.
        EXPECT_NEAR(cam.Aspect(), column / h, 1e-3f);
        // The column's edges are the view's edges: the world is 18 units tall and 18 * aspect wide.
        ExpectNear(cam.WorldToScreenPoint({-9.f * column / h, 0.f, 0.f}), {left, h * 0.5f, 10.f}, 0.05f);
        ExpectNear(cam.ViewportToWorldPoint({1.f, 1.f, 10.f}), {9.f * column / h, 9.f, 0.f}, 1e-3f);
        ExpectNear(cam.WorldToViewportPoint({0.f, 0.f, 0.f}), {0.5f, 0.5f, 10.f}, 1e-4f);
    }
}
