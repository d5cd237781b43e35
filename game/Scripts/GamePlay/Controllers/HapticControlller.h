#pragma once
#include "Quoril/DataSave/SettingsData.h"
#include "di/Resolver.h"
#include "haptics/HapticsBackend.h"

namespace Controllers {

// The only way the game plays haptics: a preset of the device's haptics, unless the player has
// switched vibration off. The setting is read at every call, so flipping the switch counts at once.
class HapticControlller : public Engine::IInjectable {
public:
    void Inject(Engine::IObjectResolver& resolver) override {
        InjectDependency(&resolver.Resolve<Quoril::DataSave::SettingsData>());
    }
    void InjectDependency(Quoril::DataSave::SettingsData* settingsData) { SettingsData = settingsData; }

    void PlayHaptic(Engine::HapticPreset preset);
    void PlayCustomHaptic(float emphasisAmplitude, float emphasisFrequency);

    Quoril::DataSave::SettingsData* SettingsData = nullptr;

private:
    bool Allowed() const { return SettingsData && !SettingsData->IsCloseVibration; }
};

}  // namespace Controllers
