/*
 * Draws one scene twice, at full light and at half intensity, and compares single pixels with the
 * expected colour. A table of probes pairs a world point with a function that builds a renderer
 * whose tested part covers that point. All the probes are built before the first frame, so the
 * second frame shows whether a change of light reaches renderers that already exist.
 */
#include <gtest/gtest.h>

#include <functional>

#include "render/Light2D.h"
#include "render/ParticleSystem.h"
#include "render/TextCache.h"
#include "RenderFixture.h"

using namespace Engine;
using namespace RenderTest;

// Every kind of world renderer, and every part it draws (fill, gradient end, outline, details,
// tiles, text outline, particles, whenever they were enabled), is dimmed by the global light; what
// opts out and the overlay are not.
TEST(GlobalLight, EveryWorldRendererAndEachOfItsPartsFollowsIt) {
    ASSERT_TRUE(TextCache().HasFont(true)) << "DejaVu Sans Bold is needed (fonts-dejavu-core)";
    Application app;
    Camera& cam = MakeCamera(Color::Black());
    RenderService& rs = app.GetService<RenderService>();
    Light2D& light = GameObject::Create("light")->AddComponent<Light2D>();
    const Color base(0.8f, 0.6f, 0.4f, 1.f);

    struct Probe {
        const char* name;
        Vector3 at;  // world point whose pixel shows the part
        std::function<void(Vector3)> make;
    };
    const Probe probes[] = {
        {"sprite fill", {-3.f, 6.f, 0.f}, [&](Vector3 p) { MakeSprite("fill", p, base, {1.5f, 1.5f}); }},
        {"sprite gradient", {-1.f, 6.f, 0.f},
         [&](Vector3 p) {
             // Both gradient ends are set to base, so the blend is base at any height. If only one
             // end were dimmed, a halfway blend would give a red of 0.6 instead of 0.4.
             ShapeRenderer& s = MakeSprite("gradient", p, base, {1.5f, 1.5f});
             s.gradient = GradientKind::Vertical;
             s.gradientColor = base;
         }},
        {"sprite outline", {1.f - 0.7f, 6.f, 0.f},
         [&](Vector3 p) {
             // The sprite is centred 0.7 to the right of the probe and is 1.5 wide, so the probe
             // lies 0.05 inside its left edge, within the 0.15 outline. The white fill would fail
             // the colour check if it showed there.
             ShapeRenderer& s = MakeSprite("outline", p + Vector3{0.7f, 0.f, 0.f}, Color::White(), {1.5f, 1.5f});
             s.outlineColor = base;
             s.outlineWidth = 0.15f;
         }},
        {"sprite detail", {3.f, 6.f, 0.f},
         [&](Vector3 p) {
             ShapeRenderer& s = MakeSprite("detail", p, Color::White(), {1.5f, 1.5f});
             ShapeLayer eye;
             eye.shape = SpriteShape::Circle;
             eye.size = {0.6f, 0.6f};
             eye.color = base;
             s.details.push_back(eye);
         }},
        {"tiled shapes", {-3.f, 3.f, 0.f},
         [&](Vector3 p) {
             // The sprite's own colour is clear, so only the tile shapes can colour the pixel. One
             // 2 by 2 tile is as large as the sprite.
             ShapeRenderer& s = MakeSprite("tiles", p, Color::Clear(), {2.f, 2.f});
             s.drawMode = SpriteDrawMode::Tiled;
             s.tileSize = {2.f, 2.f};
             ShapeLayer tree;
             tree.shape = SpriteShape::Box;
             tree.size = {1.f, 1.f};
             tree.color = base;
             s.tileShapes.push_back(tree);
         }},
        {"text", {0.f, 3.f, 0.f},
         [&](Vector3 p) {
             TextRenderer& t = GameObject::Create("text")->AddComponent<TextRenderer>();
             t.transform().SetPosition(p);
             // U+2588 is the full block, a solid glyph, so the probe at its centre hits ink and
             // not a gap between strokes.
             t.SetText("\u2588");
             t.fontSize = 2.f;
             t.color = base;
             t.alignment = TextAlign::Center;
             t.verticalAlignment = TextBaseline::Middle;
         }},
        {"text outline", {3.f - 1.05f, 3.f, 0.f},
         [&](Vector3 p) {
             TextRenderer& t = GameObject::Create("outlined")->AddComponent<TextRenderer>();
             // The probe is 1.05 left of the text's centre, beyond the white block but within its
             // 0.3 outline.
             t.transform().SetPosition(p + Vector3{1.05f, 0.f, 0.f});
             t.SetText("\u2588");
             t.fontSize = 2.f;
             t.color = Color::White();
             t.outlineColor = base;
             t.outlineWidth = 0.3f;
             t.alignment = TextAlign::Center;
             t.verticalAlignment = TextBaseline::Middle;
         }},
        {"particles", {0.f, -3.f, 0.f},
         [&](Vector3 p) {
             ParticleSystem& ps = GameObject::Create("fx")->AddComponent<ParticleSystem>();
             ps.transform().SetPosition(p);
             ps.rateOverTime = 0.f;
             ps.startSpeed = 0.f;
             // No speed, no rate and a long life keep the single emitted particle on the probe for
             // both frames.
             ps.startLifetime = 100.f;
             ps.startSize = 1.5f;
             ps.startColor = base;
             ps.emitterShape.kind = EmitterShapeKind::Point;
             ps.Emit(1);
         }},
    };
    for (const Probe& probe : probes) probe.make(probe.at);
    // Screen y grows upwards while image rows count down from the top of the 960 pixel frame, so a
    // screen y of 800 reads row 159.
    auto pixel = [&](Vector3 world) { return rs.LastFrame().GetPixel(int(cam.WorldToScreenPoint(world).x), 959 - int(cam.WorldToScreenPoint(world).y)); };

    rs.RenderFrame();
    // The full-light pass also proves that each probe point really shows its part, without which
    // the dimmed pass would say little.
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.name);
        ExpectColorNear(pixel(probe.at), base, 4.f / 255.f);
    }
    // Half of base (0.8, 0.6, 0.4) is the (0.4, 0.3, 0.2) expected below.
    light.SetIntensity(0.5f);
    // A renderer enabled while the light is dimmed (an item spawned during a scroll) is dimmed too.
    MakeSprite("late", {-3.f, -3.f, 0.f}, base, {1.5f, 1.5f});
    rs.RenderFrame();
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.name);
        ExpectColorNear(pixel(probe.at), Color(0.4f, 0.3f, 0.2f), 4.f / 255.f);
    }
    ExpectColorNear(pixel({-3.f, -3.f, 0.f}), Color(0.4f, 0.3f, 0.2f), 4.f / 255.f);
}
