/*
 * Plays haptics through the application's service and checks what its backend receives. Headless
 * runs use a backend that records each call with its frame number, and a windowed run without a
 * rumble device gets the silent one. The pure functions that turn presets and emphasis values into
 * pulses for a low and a high frequency motor are checked without an application.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Application.h"
#include "haptics/Haptics.h"

using namespace Engine;
using Entry = RecordingHapticsBackend::Entry;

TEST(Haptics, HeadlessRecordsPresetsAndEmphasisInOrderWithTheirFrame) {
    Application app;
    Haptics& haptics = app.GetService<Haptics>();
    RecordingHapticsBackend* rec = haptics.Recording();
    ASSERT_NE(rec, nullptr);
    haptics.Play(HapticPreset::Selection);
    app.RunFrames(2);
    haptics.Play(HapticPreset::HeavyImpact);
    haptics.PlayEmphasis(1.5f, 0.25f);
    haptics.Play(HapticPreset::HeavyImpact);
    // The last value is the frame: 0 before any frame has run, 2 after RunFrames(2). The emphasis
    // entry shows 1.5 limited to 1, and its preset field stays at Selection although no preset was
    // played.
    EXPECT_EQ(rec->Entries(), (std::vector<Entry>{{false, HapticPreset::Selection, 0.f, 0.f, 0},
                                                  {false, HapticPreset::HeavyImpact, 0.f, 0.f, 2},
                                                  {true, HapticPreset::Selection, 1.f, 0.25f, 2},
                                                  {false, HapticPreset::HeavyImpact, 0.f, 0.f, 2}}));
    EXPECT_EQ(rec->Count(HapticPreset::HeavyImpact), 2u);
    EXPECT_EQ(rec->Count(HapticPreset::SoftImpact), 0u);

    // A null backend is a valid argument and selects the silent one. After that Recording has
    // nothing to return and gives null.
    haptics.SetBackend(nullptr);
    EXPECT_STREQ(haptics.Backend().Name(), "silent");
    EXPECT_EQ(haptics.Recording(), nullptr);
    haptics.Play(HapticPreset::MediumImpact);  // goes nowhere, harmlessly
}

TEST(Haptics, PresetsGrowInStrengthAndEmphasisSplitsBetweenTheMotors) {
    // A preset may lean on either motor, so the larger of the two values stands for its strength.
    auto strength = [](HapticPreset p) { return std::max(PresetPulse(p).lowFrequency, PresetPulse(p).highFrequency); };
    EXPECT_LT(strength(HapticPreset::LightImpact), strength(HapticPreset::MediumImpact));
    EXPECT_LT(strength(HapticPreset::MediumImpact), strength(HapticPreset::HeavyImpact));
    for (HapticPreset p : {HapticPreset::Selection, HapticPreset::LightImpact, HapticPreset::MediumImpact,
                           HapticPreset::HeavyImpact, HapticPreset::SoftImpact})
        EXPECT_GT(PresetPulse(p).durationMs, 0u) << HapticPresetName(p);
    // The second argument shifts the pulse from the low motor (0) to the high one (1), so 0.8
    // lands wholly on one side. Out of range input is limited: a strength of -1 gives no pulse at
    // all.
    HapticPulse dull = EmphasisPulse(0.8f, 0.f), sharp = EmphasisPulse(0.8f, 1.f), over = EmphasisPulse(-1.f, 3.f);
    EXPECT_FLOAT_EQ(dull.lowFrequency, 0.8f);
    EXPECT_FLOAT_EQ(dull.highFrequency, 0.f);
    EXPECT_FLOAT_EQ(sharp.highFrequency, 0.8f);
    EXPECT_EQ(over.lowFrequency + over.highFrequency, 0.f);
}

TEST(Haptics, AWindowedRunWithoutARumbleDeviceIsSilent) {
    // The final 0 keeps a video driver that the environment has already chosen.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ApplicationConfig config;
    config.headless = false;
    Application app(config);
    Haptics& haptics = app.GetService<Haptics>();
    if (std::string(haptics.Backend().Name()) == "sdl-rumble") GTEST_SKIP() << "this machine has a rumble device";
    EXPECT_STREQ(haptics.Backend().Name(), "silent");
    EXPECT_FALSE(haptics.Backend().IsSupported());
    haptics.Play(HapticPreset::SoftImpact);
}
