#pragma once
#include <string>
#include <vector>

#include "core/Math.h"

namespace Engine {
class Camera;
class GameObject;
class Transform;
}  // namespace Engine
namespace Engine::UI {
class DropdownField;
class VisualElement;
}  // namespace Engine::UI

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

    // Left and top styles that put element's centre on the centre of target's world bounds,
    // taken in the coordinates of element's panel root. Nothing off a panel.
    static void AlignToCenterOf(Engine::UI::VisualElement* element, Engine::UI::VisualElement* target);
    // World position zero, no local rotation, local scale one.
    static void ResetTransformation(Engine::Transform& transform);
    // The world point at zDepth in front of the camera (the main one when none is given) under
    // the centre of element's world bounds; (0, 0, 0) without an element on a panel or a camera.
    static Engine::Vector3 GetWorldPosition(Engine::UI::VisualElement* element, Engine::Camera* camera = nullptr,
                                            float zDepth = 10.f);
    // Moves element's translation to the panel point of the top-left corner of the world
    // rectangle at worldPosition (extending right and down by worldSize), seen by the main camera.
    static void MoveToWorldPosition(Engine::UI::VisualElement* element, Engine::Vector3 worldPosition,
                                    Engine::Vector2 worldSize);
    // Shifts element's translation so that it and its children lie inside the camera's view (the
    // main camera when none is given); one larger than the view is centred on it.
    static void ClampToScreenBounds(Engine::UI::VisualElement* element, Engine::Camera* camera = nullptr);
    // From each layout on, element's height is its resolved width / aspectRatio.
    static void SetAspectRatio(Engine::UI::VisualElement* element, float aspectRatio);
    // Left and top styles that centre element on where camera sees object, in root's local space.
    static void AlignToGameObject(Engine::UI::VisualElement* element, Engine::GameObject* object,
                                  Engine::Camera* camera, Engine::UI::VisualElement* root);
    // A screen position (pixels, y up) in root's local coordinates.
    static Engine::Vector2 ScreenToLocal(Engine::UI::VisualElement& root, Engine::Vector2 screenPosition);
    // Replaces the choices; chooses, without a change event, the one at currentValue's place among
    // optionKeys when there is such a choice; then asks for a repaint.
    static void UpdateLocalizedChoices(Engine::UI::DropdownField* dropdown, std::vector<std::string> choices,
                                       const std::string& currentValue, const std::vector<std::string>& optionKeys);
};

}  // namespace Main::Project::Scripts::Utils
