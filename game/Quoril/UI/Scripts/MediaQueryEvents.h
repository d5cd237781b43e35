#pragma once
#include "Quoril/UI/Scripts/MediaAspectRatio.h"
#include "core/Application.h"
#include "core/Event.h"
#include "core/Math.h"

namespace Engine {
class Camera;
}

namespace Quoril::UI {

// What the media query announces, to any number of listeners. Kept by the application, so
// one run's listeners never hear another's.
class MediaQueryEvents : public Engine::Service {
public:
    explicit MediaQueryEvents(Engine::Application&) {}
    static MediaQueryEvents& Current() { return Engine::Application::Current().GetService<MediaQueryEvents>(); }

    Engine::Event<Engine::Vector2> ResolutionUpdated;  // screen width and height in pixels
    Engine::Event<MediaAspectRatio> AspectRatioUpdated;
};

// Theme requests by name; nothing in the game raises them yet.
class ThemeEvents : public Engine::Service {
public:
    explicit ThemeEvents(Engine::Application&) {}
    static ThemeEvents& Current() { return Engine::Application::Current().GetService<ThemeEvents>(); }

    Engine::Event<const std::string&> ThemeChanged;
    Engine::Event<Engine::Camera*> CameraUpdated;
};

}  // namespace Quoril::UI
