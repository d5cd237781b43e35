#pragma once
#include <memory>

#include "core/Application.h"
#include "haptics/HapticsBackend.h"

namespace Engine {

// The device's haptics. Headless runs record what they would play; a windowed run rumbles a
// device that can, and is silent otherwise. Whether the player allows vibration is the game's
// decision, made before it calls here.
class Haptics : public Service {
public:
    explicit Haptics(Application& app);
    static Haptics& Get();

    void Play(HapticPreset preset) { _backend->PlayPreset(preset); }
    void PlayEmphasis(float amplitude, float frequency) { _backend->PlayEmphasis(amplitude, frequency); }

    HapticsBackend& Backend() { return *_backend; }
    // Null restores silence.
    void SetBackend(std::unique_ptr<HapticsBackend> backend);
    // The recording backend when it is the one in use, else null.
    RecordingHapticsBackend* Recording() { return dynamic_cast<RecordingHapticsBackend*>(_backend.get()); }

private:
    std::unique_ptr<HapticsBackend> _backend;
};

}  // namespace Engine
