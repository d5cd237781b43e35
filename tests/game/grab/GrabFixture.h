#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Scripts/GamePlay/Controllers/InputController.h"
#include "core/Transform.h"
#include "game/boot/BootFixture.h"
#include "input/InputSystem.h"

// The game booted headless straight into a level of the real "Gameplay" scene.
class GrabFixture : public BootFixture {
protected:
    void BootLevel(int level = 0) {
        GameBootOptions options;
        options.dataDir = dataDir.string();
        options.startLevel = level;
        RegisterGame(app, options);
        ASSERT_TRUE(RunUntilScene("Gameplay"));
        scene = &app.Scenes().ActiveScene();
        input = scene->FindComponent<Gameplay::Controllers::InputController>();
        ASSERT_TRUE(input);
        ASSERT_TRUE(input->TouchTarget());
    }
    Engine::InputSystem& Pointer() { return app.GetService<Engine::InputSystem>(); }
    float TargetX() { return input->TouchTarget()->Position().x; }
    float Middle() const { return (input->touchTargetLitits.x + input->touchTargetLitits.y) * 0.5f; }
    // A screen x in pixels that moves the target by dx world units from a press at x0.
    float PixelsFor(float dx) const { return dx / input->touchMultiply; }
    void Down(float x, float y = 700.f) {
        Pointer().InjectPointerDown({x, y});
        app.Step();
    }
    void Move(float x, float y = 700.f) {
        Pointer().InjectPointerMove({x, y});
        app.Step();
    }
    void Up(float x, float y = 700.f) {
        Pointer().InjectPointerUp({x, y});
        app.Step();
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            app.Step();
        }
        return done();
    }
    void RunSeconds(double seconds) {
        const double end = app.Time().time + seconds;
        while (app.Time().time < end - 1e-9) app.Step();
    }

    Engine::Scene* scene = nullptr;
    Gameplay::Controllers::InputController* input = nullptr;
};
