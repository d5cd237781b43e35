/*
 * Turns presets and emphases into pulses for two motors, and records requests or plays them. The
 * recording backend stores each request with the current frame number. The SDL backend takes one
 * device in TryCreate, and its requests pass through PresetPulse or EmphasisPulse into Play.
 */
#include "haptics/HapticsBackend.h"

#include <algorithm>

#include <SDL.h>

#include "core/Application.h"
#include "core/Math.h"

namespace Engine {

const char* HapticPresetName(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::Selection: return "Selection";
        case HapticPreset::LightImpact: return "LightImpact";
        case HapticPreset::MediumImpact: return "MediumImpact";
        case HapticPreset::HeavyImpact: return "HeavyImpact";
        case HapticPreset::SoftImpact: return "SoftImpact";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

HapticPulse PresetPulse(HapticPreset preset) {
    // Short, crisp ticks for selection; impacts grow in strength and length; soft is dull and long.
    switch (preset) {
        case HapticPreset::Selection: return {0.f, 0.25f, 15};
        case HapticPreset::LightImpact: return {0.25f, 0.3f, 20};
        case HapticPreset::MediumImpact: return {0.5f, 0.45f, 30};
        case HapticPreset::HeavyImpact: return {0.9f, 0.6f, 45};
        case HapticPreset::SoftImpact: return {0.4f, 0.05f, 40};
    }
    return {};
}

// Splits the amplitude between the motors by frequency, so the two strengths add up to the
// amplitude. Amplitude 0.8 at frequency 0.25 gives 0.6 low and 0.2 high.
HapticPulse EmphasisPulse(float amplitude, float frequency) {
    float a = Mathf::Clamp01(amplitude), f = Mathf::Clamp01(frequency);
    return {a * (1.f - f), a * f, 30};
}

void RecordingHapticsBackend::PlayPreset(HapticPreset preset) {
    auto* app = Application::CurrentOrNull();
    _entries.push_back({false, preset, 0.f, 0.f, app ? app->Time().frameCount : 0});
}

void RecordingHapticsBackend::PlayEmphasis(float amplitude, float frequency) {
    auto* app = Application::CurrentOrNull();
    // Selection is a filler here; Count skips emphasis entries, so it is not counted as a preset.
    _entries.push_back({true, HapticPreset::Selection, Mathf::Clamp01(amplitude), Mathf::Clamp01(frequency),
                        app ? app->Time().frameCount : 0});
}

size_t RecordingHapticsBackend::Count(HapticPreset preset) const {
    return static_cast<size_t>(
        std::count_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return !e.emphasis && e.preset == preset; }));
}

std::unique_ptr<SdlRumbleHapticsBackend> SdlRumbleHapticsBackend::TryCreate() {
    std::unique_ptr<SdlRumbleHapticsBackend> backend(new SdlRumbleHapticsBackend());
    for (uint32_t system : {static_cast<uint32_t>(SDL_INIT_GAMECONTROLLER), static_cast<uint32_t>(SDL_INIT_HAPTIC)}) {
        // A subsystem that was already running is not marked, so the destructor quits only what
        // was started here. A failed start is tolerated, as the other subsystem may still offer a
        // device.
        if (SDL_WasInit(system) == system) continue;
        if (SDL_InitSubSystem(system) == 0) backend->_initialised |= system;
    }
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        for (int i = 0; i < SDL_NumJoysticks() && !backend->_controller; ++i) {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* c = SDL_GameControllerOpen(i);
            // A controller without rumble is closed at once and the search goes on.
            if (c && SDL_GameControllerHasRumble(c)) backend->_controller = c;
            else if (c) SDL_GameControllerClose(c);
        }
    }
    if (!backend->_controller && SDL_WasInit(SDL_INIT_HAPTIC)) {
        for (int i = 0; i < SDL_NumHaptics() && !backend->_haptic; ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            // SDL_HapticRumblePlay needs a successful SDL_HapticRumbleInit first, so a device that
            // fails it is closed and passed over.
            if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) backend->_haptic = h;
            else if (h) SDL_HapticClose(h);
        }
    }
    // Dropping the backend here runs its destructor, which quits the subsystems started above.
    if (!backend->IsSupported()) return nullptr;
    return backend;
}

SdlRumbleHapticsBackend::~SdlRumbleHapticsBackend() {
    // Devices are closed before the subsystems they belong to are quit.
    if (_controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(_controller));
    if (_haptic) SDL_HapticClose(static_cast<SDL_Haptic*>(_haptic));
    if (_initialised) SDL_QuitSubSystem(_initialised);
}

void SdlRumbleHapticsBackend::Play(const HapticPulse& pulse) {
    // Scales 0..1 to the 16-bit motor range, truncating: 0.5 becomes 32767.
    auto motor = [](float v) { return static_cast<Uint16>(Mathf::Clamp01(v) * 65535.f); };
    if (_controller) {
        SDL_GameControllerRumble(static_cast<SDL_GameController*>(_controller), motor(pulse.lowFrequency),
                                 motor(pulse.highFrequency), pulse.durationMs);
    } else if (_haptic) {
        // This call takes a single strength, so the stronger motor decides: LightImpact (0.25,
        // 0.3) plays at 0.3.
        SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(_haptic), std::max(pulse.lowFrequency, pulse.highFrequency),
                             pulse.durationMs);
    }
}

}  // namespace Engine
