/*
 * Checks three pieces of feedback by themselves: the vibration switch, the health bar's fill and
 * the flash on a hit. Each test builds its own application and the few objects it needs by hand.
 * The haptics calls land in a recording backend, the bar is read straight after each SetFill, and
 * the flash is followed by running a counted number of frames.
 */
#include <gtest/gtest.h>

#include "Quoril/DataSave/SettingsData.h"
#include "Scripts/GamePlay/Controllers/HapticControlller.h"
#include "core/Application.h"
#include "haptics/Haptics.h"

using Engine::HapticPreset;

TEST(HapticsGate, PlaysOnlyWhileVibrationIsOn) {
    Engine::Application app;
    auto& haptics = Engine::Haptics::Get();
    // The recording backend has to be installed first, since Recording() is then used to read what
    // was played.
    haptics.SetBackend(std::make_unique<Engine::RecordingHapticsBackend>());
    auto* recording = haptics.Recording();
    ASSERT_NE(recording, nullptr);

    Controllers::HapticControlller gate;
    gate.PlayHaptic(HapticPreset::HeavyImpact);
    gate.PlayCustomHaptic(0.5f, 0.5f);
    EXPECT_TRUE(recording->Entries().empty()) << "no settings, no haptics";

    Quoril::DataSave::SettingsData settings;
    gate.InjectDependency(&settings);
    // The flag is inverted: true means vibration is switched off.
    settings.IsCloseVibration = true;
    gate.PlayHaptic(HapticPreset::Selection);
    EXPECT_TRUE(recording->Entries().empty());

    // The switch is read at each call.
    settings.IsCloseVibration = false;
    gate.PlayHaptic(HapticPreset::SoftImpact);
    gate.PlayCustomHaptic(0.3f, 0.9f);
    // Only the two calls made after switching vibration back on are here; the three earlier ones
    // were dropped, not queued.
    ASSERT_EQ(recording->Entries().size(), 2u);
    EXPECT_EQ(recording->Entries()[0].preset, HapticPreset::SoftImpact);
    EXPECT_TRUE(recording->Entries()[1].emphasis);
}

#include <cmath>
#include <limits>

#include "Scripts/GamePlay/Character/HealthBarController.h"
#include "Scripts/GamePlay/Character/ShineEffect.h"
#include "core/GameObject.h"
#include "render/Material.h"
#include "render/ShapeRenderer.h"

TEST(HealthBar, HidesWhenFullAndDrawsItsFillOtherwise) {
    Engine::Application app;
    Engine::GameObject* bar = Engine::GameObject::Create("Bar");
    Engine::GameObject* model = Engine::GameObject::Create("Model", bar);
    Engine::GameObject* fill = Engine::GameObject::Create("Fill", model);
    auto& sprite = fill->AddComponent<Engine::ShapeRenderer>();
    sprite.size = {2.f, 0.1f};
    // The bar stays inactive until its sprite and model are set, so the controller does not become
    // active with empty fields.
    bar->SetActive(false);
    auto& controller = bar->AddComponent<Gameplay::Character::HealthBarController>();
    controller.barSprite = &sprite;
    controller.barModel = model;
    bar->SetActive(true);
    // The width is the fill, limited to 0..1, times the full width of 2: 0.97 gives 1.94. A fill
    // of 0.99 already counts as full and hides the bar, as does 1.7, while -0.5 and NaN are shown
    // as empty.
    struct Case {
        float fill;
        bool shown;
        float width;
    } cases[] = {{0.99f, false, 0.f}, {0.97f, true, 1.94f}, {-0.5f, true, 0.f}, {1.7f, false, 0.f},
                 {std::numeric_limits<float>::quiet_NaN(), true, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        controller.SetFill(c.fill);
        EXPECT_EQ(model->ActiveSelf(), c.shown);
        if (c.shown) {
            EXPECT_NEAR(sprite.Size().x, c.width, 1e-5f);
        }
        EXPECT_FLOAT_EQ(sprite.Size().y, 0.1f);
    }
}

TEST(Shine, EachHitRestartsTheFlashFromTheShineColourAndTheInitialScale) {
    Engine::Application app;
    Engine::GameObject* model = Engine::GameObject::Create("Model");
    // A scale other than 1 reveals a shake that ends at a fixed scale instead of the model's own.
    model->transform().SetLocalScale({1.2f, 1.2f, 1.f});
    auto& body = Engine::GameObject::Create("Body", model)->AddComponent<Engine::ShapeRenderer>();
    const Engine::Color base = body.material().GetColor(Engine::Material::EmissionProperty);
    Gameplay::Character::ShineEffect shine;
    shine.Initialize(model);
    auto emission = [&] { return body.material().GetColor(Engine::Material::EmissionProperty); };

    shine.Shine();
    EXPECT_EQ(emission(), shine.ShineColor());
    app.RunFrames(3);  // 0.05 s
    EXPECT_NE(emission(), shine.ShineColor()) << "fading back";
    shine.Shine();
    EXPECT_EQ(emission(), shine.ShineColor()) << "the second hit starts again";
    // The second hit came in mid-shake, and the scale must return to the initial one rather than
    // build on the shaken one.
    EXPECT_EQ(model->transform().LocalScale(), (Engine::Vector3{1.2f, 1.2f, 1.f}));
    app.RunFrames(7);  // 0.12 s after the second hit
    // Ten frames (0.167 s) have passed since the first hit but only seven since the second. By
    // eleven frames after the second, 0.183 s, the flash must be over.
    EXPECT_TRUE(shine.IsShining());
    app.RunFrames(4);
    EXPECT_FALSE(shine.IsShining());
    EXPECT_EQ(emission(), base);
    EXPECT_EQ(model->transform().LocalScale(), (Engine::Vector3{1.2f, 1.2f, 1.f})) << "the shake ends where it began";
}
