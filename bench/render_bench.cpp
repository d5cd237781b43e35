/*
 * Measures what drawing a frame costs at several levels: a render service call on an unchanged
 * scene, the same call with every sprite moved, the bare canvas with harder shapes, and the
 * application's full step with rendering on. Three of the four benchmarks build the same seeded
 * scene, so their times can be compared with one another. Setup and one first frame happen before
 * the timed loop. The canvas benchmark needs no application and draws straight into an image of
 * its own.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "render/Camera.h"
#include "render/Image.h"
#include "render/ParticleSystem.h"
#include "render/RenderService.h"
#include "render/ShapeRenderer.h"
#include "render/SoftwareCanvas.h"
#include "render/TextRenderer.h"

using namespace Engine;

namespace {

// A busy frame of the game at 540 x 960: 500 shape sprites, 300 particles, 50 floating texts.
struct BusyScene {
    // Declared first, so it is destroyed after the pointers below, which refer to things it
    // provides.
    Application app;
    RenderService* rs = nullptr;
    std::vector<GameObject*> sprites;

    BusyScene() {
        // A fixed seed gives the same positions, sizes and angles on every run. Adding or
        // reordering random draws below changes the scene and makes new times incomparable with
        // old ones.
        Random::Seed(1234);
        GameObject* camObject = GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->transform().SetPosition({0.f, 0.f, -10.f});
        Camera& cam = camObject->AddComponent<Camera>();
        cam.orthographicSize = 9.f;
        cam.backgroundColor = Color::FromHex("#8ED1FC");

        const Color palette[] = {Color::FromHex("#FFC83D"), Color::FromHex("#7CFF6B"), Color::FromHex("#FF4D4D"),
                                 Color::FromHex("#4DA6FF"), Color::FromHex("#7BC96F")};
        const SpriteShape shapes[] = {SpriteShape::RoundedBox, SpriteShape::Circle, SpriteShape::Capsule,
                                      SpriteShape::Ellipse, SpriteShape::Polygon};
        for (int i = 0; i < 500; ++i) {
            GameObject* go = GameObject::Create("sprite " + std::to_string(i));
            // Values in braces are evaluated left to right, so x is drawn before y with every
            // compiler.
            go->transform().SetPosition({Random::Range(-4.8f, 4.8f), Random::Range(-8.6f, 8.6f), 0.f});
            go->transform().SetRotation(Random::Range(0.f, 360.f));
            sprites.push_back(go);
            ShapeRenderer& s = go->AddComponent<ShapeRenderer>();
            // Shape and colour share the index i % 5, which gives 100 sprites of each pair. The
            // sorting order cycles by 7 instead, so every shape turns up in every layer.
            s.shape = shapes[i % 5];
            s.size = {Random::Range(0.6f, 1.0f), Random::Range(0.6f, 1.0f)};
            if (s.shape == SpriteShape::Polygon) s.points = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.f, 0.5f}};
            s.color = palette[i % 5];
            s.outlineColor = Color(0.2f, 0.15f, 0.1f, 1.f);
            s.outlineWidth = 0.04f;
            s.sortingOrder = i % 7;
        }
        GameObject* fx = GameObject::Create("sparks");
        ParticleSystem& ps = fx->AddComponent<ParticleSystem>();
        ps.maxParticles = 300;
        // With no continuous emission, no speed and a lifetime of 1000 seconds, the 300 particles
        // emitted at once below stay in place and their number holds steady while measuring.
        ps.rateOverTime = 0.f;
        ps.startLifetime = 1000.f;
        ps.startSpeed = 0.f;
        ps.startSize = {0.1f, 0.3f};
        ps.emitterShape.kind = EmitterShapeKind::Box;
        ps.emitterShape.boxSize = {10.f, 18.f};
        ps.startColor = {Color::FromHex("#FFC83D"), Color::FromHex("#FF4D4D")};
        ps.Emit(300);
        for (int i = 0; i < 50; ++i) {
            GameObject* go = GameObject::Create("text " + std::to_string(i));
            go->transform().SetPosition({Random::Range(-4.f, 4.f), Random::Range(-8.f, 8.f), 0.f});
            TextRenderer& t = go->AddComponent<TextRenderer>();
            // Every text is different, from -10 to -353, so no two objects share a string.
            t.text = "-" + std::to_string(10 + i * 7);
            t.bold = true;
            t.fontSize = 0.45f;
            t.color = Color::FromHex("#FF4D4D");
            t.outlineWidth = 0.04f;
        }
        rs = &app.GetService<RenderService>();
        rs->RenderFrame();  // fonts and text lines in the cache
    }
};

// Nothing in the scene changes between frames, so this is the case where work kept from the
// previous frame helps most.
void BM_RenderBusyFrameOffscreen(benchmark::State& state) {
    BusyScene scene;
    for (auto _ : state) {
        scene.rs->RenderFrame();
        benchmark::DoNotOptimize(scene.rs->LastFrame().Pixels());
    }
    // These counters are written by hand and must be changed together with the loops in BusyScene.
    state.counters["sprites"] = 500;
    state.counters["particles"] = 300;
    state.counters["texts"] = 50;
}
BENCHMARK(BM_RenderBusyFrameOffscreen)->Unit(benchmark::kMillisecond);

// The same frame with every sprite moved and turned a little before each draw, as a falling pile:
// no sprite looks as it did the frame before, so none is drawn from a kept tile.
void BM_RenderBusyFrameMovingSprites(benchmark::State& state) {
    BusyScene scene;
    int frame = 0;
    for (auto _ : state) {
        // Moving the sprites is left out of the timing, so the figure covers the drawing alone.
        state.PauseTiming();
        ++frame;
        for (size_t i = 0; i < scene.sprites.size(); ++i) {
            Transform& t = scene.sprites[i]->transform();
            Vector3 p = t.Position();
            // Each sprite goes up on one frame and back down on the next, with neighbours in
            // opposite phase, so the scene does not drift out of view. The rotation keeps adding
            // up, so a sprite that returns to its old position is still turned 1.4 degrees
            // further.
            t.SetPosition({p.x, p.y + ((frame + int(i)) % 2 ? 0.013f : -0.013f), p.z});
            t.SetRotation(t.Rotation() + 0.7f);
        }
        state.ResumeTiming();
        scene.rs->RenderFrame();
        benchmark::DoNotOptimize(scene.rs->LastFrame().Pixels());
    }
    state.counters["sprites"] = 500;
}
BENCHMARK(BM_RenderBusyFrameMovingSprites)->Unit(benchmark::kMillisecond);

// Rings, arcs, concave stars and polylines, outlined, each moved and turned a little before every
// frame so none is blended from a kept tile: what rasterising them costs, batched as a frame is.
// Only the canvas is used, so the row also runs against an older engine library.
void BM_CanvasMovingRingsArcsStarsPolylines(benchmark::State& state) {
    Image frame(540, 960);
    SoftwareCanvas canvas(frame);
    std::vector<Vector2> star, path;
    // Ten points 36 degrees apart, alternating between radius 22 and 9, make a concave
    // five-pointed star.
    for (int i = 0; i < 10; ++i) {
        const float a = i * Mathf::PI / 5.f, r = (i & 1) ? 9.f : 22.f;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // A zigzag of eight points from x = -28 to 28.
    for (int i = 0; i < 8; ++i) path.push_back({-28.f + 8.f * i, (i & 1) ? 10.f : -10.f});
    const Paint paint = Paint::Outlined(Color::FromHex("#FFC83D"), Color(0.2f, 0.15f, 0.1f, 1.f), 3.f);
    int frameNo = 0;
    for (auto _ : state) {
        ++frameNo;
        canvas.BeginBatch();
        canvas.Clear(Color::FromHex("#8ED1FC"));
        for (int i = 0; i < 400; ++i) {
            // A grid of 16 columns by 25 rows: shape 17 starts at x = 62, y = 66. Columns are 32
            // pixels apart while a star is about 44 wide, so neighbours overlap and blend.
            const float x = 30.f + (i % 16) * 32.f + frameNo * 0.013f, y = 30.f + (i / 16) * 36.f;
            ScopedTransform t(canvas, Transform2D::TRS({x, y}, i * 7.f + frameNo * 0.7f, {1, 1}));
            // An equal mix, 100 of each kind. As 16 is a multiple of 4, each column holds a single
            // kind.
            switch (i % 4) {
                case 0: canvas.DrawShape(Shape::Ring({0, 0}, 16, 8), paint); break;
                case 1: canvas.DrawShape(Shape::Arc({0, 0}, 16, 8, 20, 250), paint); break;
                case 2: canvas.DrawShape(Shape::Polygon(star), paint); break;
                default: canvas.DrawShape(Shape::Polyline(path, 6), paint); break;
            }
        }
        // The batch must be flushed before the pixels are read and inside the timed loop, or
        // drawing still pending would be missed.
        canvas.Flush();
        benchmark::DoNotOptimize(frame.Pixels());
    }
    state.counters["shapes"] = 400;
}
BENCHMARK(BM_CanvasMovingRingsArcsStarsPolylines)->Unit(benchmark::kMillisecond);

// The whole frame loop with rendering on, as a headless screenshot run does.
void BM_HeadlessFrameWithRendering(benchmark::State& state) {
    BusyScene scene;
    scene.app.SetRenderWanted(true);
    // Compared with BM_RenderBusyFrameOffscreen, the extra time is what the rest of the
    // application's step costs on this scene.
    for (auto _ : state) scene.app.Step();
}
BENCHMARK(BM_HeadlessFrameWithRendering)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
