#include "Scripts/Utils/ExtensionMethods.h"

#include <cmath>

#include "render/Camera.h"
#include "render/Screen.h"
#include "ui/VisualElement.h"

namespace Main::Project::Scripts::Utils {

Engine::Vector3 ExtensionMethods::ScreenPosToWorldPos(Engine::Vector2 screenPosition, Engine::Camera* camera,
                                                      float zDepth) {
    if (!camera) camera = Engine::Camera::Main();
    if (!camera) return {};
    if (!std::isfinite(screenPosition.x) || !std::isfinite(screenPosition.y)) return {};
    return camera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, zDepth});
}

Engine::Vector2 ExtensionMethods::NormalizeClickEventPosition(Engine::Vector2 panelPosition,
                                                              Engine::UI::VisualElement& root) {
    Engine::RectF bounds = root.WorldBound();
    return {panelPosition.x / bounds.Right(), 1.f - panelPosition.y / bounds.Bottom()};
}

Engine::Vector2 ExtensionMethods::GetScreenCoordinate(Engine::Vector2 panelPosition, Engine::UI::VisualElement& root) {
    panelPosition.x += root.ResolvedStyle().borderLeftWidth();
    panelPosition.y += root.ResolvedStyle().borderTopWidth();
    Engine::Vector2 normalised = NormalizeClickEventPosition(panelPosition, root);
    return {normalised.x * static_cast<float>(Engine::Screen::Width()),
            normalised.y * static_cast<float>(Engine::Screen::Height())};
}

}  // namespace Main::Project::Scripts::Utils
