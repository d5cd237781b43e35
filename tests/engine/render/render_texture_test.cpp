/*
 * Checks the life of a render texture and its use as a camera's target. Pixels exist only between
 * Create and Release, and a camera creates its texture when it has to draw into it. The tests
 * place cameras and sprites away from the origin, draw frames and read single pixels back, both
 * from the texture and from the main screen.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "render/ParticleSystem.h"
#include "render/RenderTexture.h"
#include "RenderFixture.h"

using namespace Engine;
using namespace RenderTest;

namespace {
const Color kCoin = Color::FromHex("#FFC83D");
}

TEST(RenderTexture, ReleaseFreesPixelsAndCreateAgainTakesTheNewSize) {
    RenderTexture rt(256, 256, 32, RenderTextureFormat::R16G16B16A16_SFloat);
    rt.SetName("RenderTexture42");
    EXPECT_FALSE(rt.IsCreated());
    EXPECT_TRUE(rt.GetImage().Empty());
    ASSERT_TRUE(rt.Create());
    EXPECT_EQ(rt.GetImage().Width(), 256);
    EXPECT_EQ(rt.ReadPixel(10, 10).a, 0.f);  // starts transparent
    // The size is fixed while pixels exist, so the texture has to be released before it is
    // resized. Depth and name survive the release.
    EXPECT_THROW(rt.SetWidth(128), std::logic_error);
    rt.Release();
    EXPECT_FALSE(rt.IsCreated());
    EXPECT_TRUE(rt.GetImage().Empty());
    rt.SetSize(128, 64);
    ASSERT_TRUE(rt.Create());
    EXPECT_EQ(rt.GetImage().Width(), 128);
    EXPECT_EQ(rt.GetImage().Height(), 64);
    EXPECT_EQ(rt.Depth(), 32);
    EXPECT_EQ(rt.Name(), "RenderTexture42");
}

TEST(RenderTexture, CameraRendersIntoItAgainAfterARelease) {
    Application app;
    MakeCamera();
    // Far from the main view, like an effect slot: a camera of its own renders it.
    GameObject* slot = GameObject::Create("slot");
    slot->transform().SetPosition({-150.f, -150.f, -10.f});
    Camera& cam = slot->AddComponent<Camera>();
    cam.orthographicSize = 1.f;
    cam.backgroundColor = Color::Clear();
    MakeSprite("item", {-150.f, -150.f, 0.f}, kCoin, {1.f, 1.f}, SpriteShape::Circle);
    RenderTexture rt(64, 64);
    cam.SetTargetTexture(&rt);
    RenderService& rs = app.GetService<RenderService>();
    rs.RenderFrame();
    ASSERT_TRUE(rt.IsCreated());  // the camera creates it when it needs it
    // The view is 2 units high on 64 pixels, so the circle has a radius of 16 pixels around (32,
    // 32) and the corner at (2, 2) stays clear.
    ExpectColorNear(rt.ReadPixel(32, 32), kCoin);
    EXPECT_EQ(rt.ReadPixel(2, 2).a, 0.f);
    // Kept to show that the version goes on rising across a release, so that a redraw can be told
    // from the old content.
    uint64_t version = rt.Version();

    rt.Release();
    rt.SetSize(32, 16);
    rs.RenderFrame();
    ASSERT_TRUE(rt.IsCreated());
    EXPECT_GT(rt.Version(), version);
    EXPECT_EQ(rt.GetImage().Width(), 32);
    ExpectColorNear(rt.ReadPixel(16, 8), kCoin);
    // The main screen does not show the far-away sprite.
    ExpectColorNear(rs.LastFrame().GetPixel(270, 480), Color::FromHex("#8ED1FC"));

    // A camera whose texture is gone draws nothing rather than falling back to the screen.
    {
        // The texture is destroyed at the end of this block while the camera still targets it.
        RenderTexture shortLived(16, 16);
        cam.SetTargetTexture(&shortLived);
    }
    cam.depth = 10.f;
    // A black background would turn the centre of the screen black if the camera drew there after
    // all.
    cam.backgroundColor = Color::Black();
    rs.RenderFrame();
    EXPECT_TRUE(cam.TargetLost());
    ExpectColorNear(rs.LastFrame().GetPixel(270, 480), Color::FromHex("#8ED1FC"));
}

TEST(RenderTexture, ParticlesShowThroughTheirOwnCamera) {
    Application app;
    GameObject* slot = GameObject::Create("slot");
    slot->transform().SetPosition({20.f, 0.f, -10.f});
    Camera& cam = slot->AddComponent<Camera>();
    cam.orthographicSize = 2.f;
    cam.backgroundColor = Color::Clear();
    RenderTexture rt(64, 64);
    cam.SetTargetTexture(&rt);
    GameObject* fx = GameObject::Create("sparks");
    fx->transform().SetPosition({20.f, 0.f, 0.f});
    ParticleSystem& ps = fx->AddComponent<ParticleSystem>();
    ps.rateOverTime = 0.f;
    ps.bursts = {{0.f, 40, 1, 0.f, 1.f}};
    ps.startSpeed = {0.5f, 1.5f};
    ps.startSize = 0.4f;
    ps.emitterShape.kind = EmitterShapeKind::Circle;
    // With this set RunFrames draws as well, so the texture is filled without a call to
    // RenderFrame.
    app.SetRenderWanted(true);
    app.RunFrames(5);
    int shown = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (rt.ReadPixel(x, y).a > 0.5f) ++shown;
    EXPECT_EQ(ps.ParticleCount(), 40);
    // At 16 pixels per unit a spark is about 6 pixels wide, so 100 pixels take several sparks,
    // while the 40 may still overlap.
    EXPECT_GT(shown, 100);
}
