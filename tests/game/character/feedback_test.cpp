#include <gtest/gtest.h>

#include "Quoril/DataSave/SettingsData.h"
#include "Scripts/GamePlay/Controllers/HapticControlller.h"
#include "core/Application.h"
#include "haptics/Haptics.h"

using Engine::HapticPreset;

TEST(HapticsGate, PlaysOnlyWhileVibrationIsOn) {
    Engine::Application app;
    auto& haptics = Engine::Haptics::Get();
    haptics.SetBackend(std::make_unique<Engine::RecordingHapticsBackend>());
    auto* recording = haptics.Recording();
    ASSERT_NE(recording, nullptr);

    Controllers::HapticControlller gate;
    gate.PlayHaptic(HapticPreset::HeavyImpact);
    gate.PlayCustomHaptic(0.5f, 0.5f);
    EXPECT_TRUE(recording->Entries().empty()) << "no settings, no haptics";

    Quoril::DataSave::SettingsData settings;
    gate.InjectDependency(&settings);
    settings.IsCloseVibration = true;
    gate.PlayHaptic(HapticPreset::Selection);
    EXPECT_TRUE(recording->Entries().empty());

    // The switch is read at each call.
    settings.IsCloseVibration = false;
    gate.PlayHaptic(HapticPreset::SoftImpact);
    gate.PlayCustomHaptic(0.3f, 0.9f);
    ASSERT_EQ(recording->Entries().size(), 2u);
    EXPECT_EQ(recording->Entries()[0].preset, HapticPreset::SoftImpact);
    EXPECT_TRUE(recording->Entries()[1].emphasis);
}
