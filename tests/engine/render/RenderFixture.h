/*
 * Supplies the render tests with ready-made scene objects, a colour comparison and a scratch
 * directory. The two Make functions create a named GameObject, place it, add one component and
 * return a reference to that component, so a test can go on adjusting it; the object itself is
 * reached through the component.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Application.h"
#include "core/GameObject.h"
#include "render/Camera.h"
#include "render/RenderService.h"
#include "render/ShapeRenderer.h"
#include "render/TextRenderer.h"

namespace RenderTest {

using namespace Engine;

// The game's camera: orthographic, 18 units tall, at the origin looking down +z.
inline Camera& MakeCamera(Color background = Color::FromHex("#8ED1FC"), float size = 9.f) {
    GameObject* go = GameObject::Create("Main Camera");
    // Camera::Main prefers a camera with this tag.
    go->SetTag("MainCamera");
    // Things at z = 0 are then 10 units in front of the camera.
    go->transform().SetPosition({0.f, 0.f, -10.f});
    Camera& cam = go->AddComponent<Camera>();
    // The size is half the visible height, so 9 shows 18 units.
    cam.orthographicSize = size;
    cam.backgroundColor = background;
    return cam;
}

inline ShapeRenderer& MakeSprite(const std::string& name, Vector3 position, Color color, Vector2 size = {1.f, 1.f},
                                 SpriteShape shape = SpriteShape::Box) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(position);
    ShapeRenderer& s = go->AddComponent<ShapeRenderer>();
    s.shape = shape;
    s.size = size;
    s.color = color;
    return s;
}

// Colours compared at 8-bit precision.
inline void ExpectColorNear(Color actual, Color expected, float tolerance = 2.5f / 255.f) {
    // The default tolerance lets a channel be two 8-bit steps off, but not three.
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// A fresh directory under the build's temp space, removed with the object.
class TempDir {
public:
    TempDir() {
        // The name is made from the seed and the running test's name, so this must be constructed
        // inside a test, where current_test_info() is not null. Two objects in one test would
        // share a directory.
        _path = std::filesystem::temp_directory_path() /
                ("clawdrop_render_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run with the same name may have left.
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TempDir() { std::filesystem::remove_all(_path); }
    std::string File(const std::string& name) const { return (_path / name).string(); }

private:
    std::filesystem::path _path;
};

}  // namespace RenderTest
