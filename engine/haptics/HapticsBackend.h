#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

enum class HapticPreset { Selection, LightImpact, MediumImpact, HeavyImpact, SoftImpact };
const char* HapticPresetName(HapticPreset preset);

// One rumble: the strengths (0..1) of the low- and high-frequency motors and how long it lasts.
struct HapticPulse {
    float lowFrequency = 0.f;
    float highFrequency = 0.f;
    uint32_t durationMs = 0;
};
// What each preset plays on a rumble device.
HapticPulse PresetPulse(HapticPreset preset);
// An emphasis: amplitude 0..1 (strength), frequency 0..1 (dull to sharp); both clamped.
HapticPulse EmphasisPulse(float amplitude, float frequency);

// Where haptics go: a device, nowhere, or a record for tests.
class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual const char* Name() const = 0;
    // Whether anything will be felt.
    virtual bool IsSupported() const = 0;
    virtual void PlayPreset(HapticPreset preset) = 0;
    virtual void PlayEmphasis(float amplitude, float frequency) = 0;
};

class SilentHapticsBackend : public HapticsBackend {
public:
    const char* Name() const override { return "silent"; }
    bool IsSupported() const override { return false; }
    void PlayPreset(HapticPreset) override {}
    void PlayEmphasis(float, float) override {}
};

// Keeps every request in order (headless runs and tests).
class RecordingHapticsBackend : public HapticsBackend {
public:
    struct Entry {
        bool emphasis = false;
        HapticPreset preset = HapticPreset::Selection;
        float amplitude = 0.f;  // clamped, for emphasis entries
        float frequency = 0.f;
        uint64_t frame = 0;
        bool operator==(const Entry&) const = default;
    };
    const char* Name() const override { return "recording"; }
    bool IsSupported() const override { return true; }
    void PlayPreset(HapticPreset preset) override;
    void PlayEmphasis(float amplitude, float frequency) override;
    const std::vector<Entry>& Entries() const { return _entries; }
    size_t Count(HapticPreset preset) const;
    void Clear() { _entries.clear(); }

private:
    std::vector<Entry> _entries;
};

// Rumble on the first game controller that has it, else on the first haptic device that can
// rumble (a phone's vibrator). TryCreate returns null when there is none.
class SdlRumbleHapticsBackend : public HapticsBackend {
public:
    static std::unique_ptr<SdlRumbleHapticsBackend> TryCreate();
    ~SdlRumbleHapticsBackend() override;
    const char* Name() const override { return "sdl-rumble"; }
    bool IsSupported() const override { return _controller || _haptic; }
    void PlayPreset(HapticPreset preset) override { Play(PresetPulse(preset)); }
    void PlayEmphasis(float amplitude, float frequency) override { Play(EmphasisPulse(amplitude, frequency)); }
    void Play(const HapticPulse& pulse);

private:
    SdlRumbleHapticsBackend() = default;
    void* _controller = nullptr;  // SDL_GameController
    void* _haptic = nullptr;      // SDL_Haptic
    uint32_t _initialised = 0;    // subsystems this backend started
};

}  // namespace Engine
