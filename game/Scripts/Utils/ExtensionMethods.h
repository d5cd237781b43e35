#pragma once
#include "core/Math.h"

namespace Engine {
class Camera;
}
namespace Engine::UI {
class VisualElement;
}

// The helpers' own namespace (a leading underscore before a capital is reserved in C++).
namespace Main::Project::Scripts::Utils {

// Conversions between UI-panel, screen and world coordinates, to place world effects at a UI
// element. Screen positions are pixels with y up from the bottom-left.
class ExtensionMethods {
public:
    // The camera's world point at zDepth in front of it; the main camera when none is given;
    // (0, 0, 0) without a camera or for a position that is not finite.
    static Engine::Vector3 ScreenPosToWorldPos(Engine::Vector2 screenPosition, Engine::Camera* camera = nullptr,
                                               float zDepth = 10.f);
    // A panel position inside root as a screen position (y up).
    static Engine::Vector2 GetScreenCoordinate(Engine::Vector2 panelPosition, Engine::UI::VisualElement& root);
    // (p.x / right edge, 1 - p.y / bottom edge) of root's world bounds.
    static Engine::Vector2 NormalizeClickEventPosition(Engine::Vector2 panelPosition, Engine::UI::VisualElement& root);
};

}  // namespace Main::Project::Scripts::Utils
