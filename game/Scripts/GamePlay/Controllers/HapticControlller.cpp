/*
 * Passes each request on to the shared haptics service, or drops it silently when vibration is off
 * or no settings are injected.
 */
#include "Scripts/GamePlay/Controllers/HapticControlller.h"

#include "haptics/Haptics.h"

namespace Controllers {

void HapticControlller::PlayHaptic(Engine::HapticPreset preset) {
    if (Allowed()) Engine::Haptics::Get().Play(preset);
}

void HapticControlller::PlayCustomHaptic(float emphasisAmplitude, float emphasisFrequency) {
    if (Allowed()) Engine::Haptics::Get().PlayEmphasis(emphasisAmplitude, emphasisFrequency);
}

}  // namespace Controllers
