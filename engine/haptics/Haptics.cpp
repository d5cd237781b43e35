/*
 * Picks a backend at construction, recording when headless, else SDL rumble if available, else
 * silent.
 */
#include "haptics/Haptics.h"

namespace Engine {

Haptics::Haptics(Application& app) {
    if (app.Headless()) {
        _backend = std::make_unique<RecordingHapticsBackend>();
    } else if (auto rumble = SdlRumbleHapticsBackend::TryCreate()) {
        _backend = std::move(rumble);
    } else {
        _backend = std::make_unique<SilentHapticsBackend>();
    }
}

Haptics& Haptics::Get() { return Application::Current().GetService<Haptics>(); }

void Haptics::SetBackend(std::unique_ptr<HapticsBackend> backend) {
    // Null becomes the silent backend, so Play can use _backend unchecked.
    _backend = backend ? std::move(backend) : std::make_unique<SilentHapticsBackend>();
}

}  // namespace Engine
