/*
 * Converts points between panel units, screen pixels and world space, and writes the results into
 * an element's inline left, top, translate or height. World points go through the camera to the
 * screen and then through the panel; element positions take the same road backwards, and the panel
 * conversions turn y over on the way. The placing methods work from resolved sizes and world
 * bounds at the moment of the call, so they do not follow later movement. Missing pointers end a
 * call early, with zeros where a value is returned.
 */
#include "Scripts/Utils/ExtensionMethods.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "ui/DropdownField.h"
#include "ui/Panel.h"
#include "ui/VisualElement.h"

namespace Main::Project::Scripts::Utils {

namespace {

using Engine::UI::Length;
using Engine::UI::VisualElement;

// A size that is not finite counts as 0, so it cannot put NaN into a style; the element's corner
// then lands on the point itself.
float OrZero(float v) { return std::isfinite(v) ? v : 0.f; }

// One bad component is enough to spoil a centre or a union, so all four are tested.
bool Finite(const Engine::RectF& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

// Left and top for an element whose centre should sit at point (in its parent's terms).
void PlaceCentreAt(VisualElement& element, Engine::Vector2 point) {
    // From the centre back to the corner: point 100 with a width of 40 gives left 80.
    element.Style().SetLeft(Length::Px(point.x - OrZero(element.ResolvedWidth()) * 0.5f));
    element.Style().SetTop(Length::Px(point.y - OrZero(element.ResolvedHeight()) * 0.5f));
}

// The inline translation wins over the style sheets' and is current even before the next restyle.
Engine::Vector2 CurrentTranslation(const VisualElement& element) {
    // Null when no inline translation is set. Both sources are read as a pair of lengths, x first.
    const Engine::UI::StyleValue* inlineValue = element.Style().Find(Engine::UI::PropertyId::Translate);
    const Length* t = inlineValue ? inlineValue->length : element.ResolvedStyle().translate;
    // Each axis is resolved against the element's own size on that axis, and one that cannot be
    // resolved counts as no translation.
    return {OrZero(t[0].Resolve(element.ResolvedWidth())), OrZero(t[1].Resolve(element.ResolvedHeight()))};
}

// The far edges are compared first and the size is derived from them: spans 0..10 and 5..30 give x
// 0 and width 30.
Engine::RectF Union(const Engine::RectF& a, const Engine::RectF& b) {
    const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
}

// A viewport coordinate whose half extent must stay inside 0..1; too large to fit, it is centred.
float ClampIntoView(float centre, float halfExtent) {
    // A half extent of 0.2 leaves 0.2..0.8 for the centre. One of 0.6 gives 0.6..0.4, and
    // std::clamp has undefined behaviour for reversed bounds, so that case must be taken first.
    const float lo = halfExtent, hi = 1.f - halfExtent;
    return lo > hi ? 0.5f : std::clamp(centre, lo, hi);
}

}  // namespace

Engine::Vector3 ExtensionMethods::ScreenPosToWorldPos(Engine::Vector2 screenPosition, Engine::Camera* camera,
                                                      float zDepth) {
    // The main camera can be missing as well, so the pointer is tested again after the fallback.
    if (!camera) camera = Engine::Camera::Main();
    if (!camera) return {};
    if (!std::isfinite(screenPosition.x) || !std::isfinite(screenPosition.y)) return {};
    return camera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, zDepth});
}

// Divides by the edges rather than by width and height, so fractions count from the panel's
// origin, and both edges must be non-zero. With right 200 and bottom 100, point (50, 25) gives
// (0.25, 0.75).
Engine::Vector2 ExtensionMethods::NormalizeClickEventPosition(Engine::Vector2 panelPosition,
                                                              Engine::UI::VisualElement& root) {
    Engine::RectF bounds = root.WorldBound();
    return {panelPosition.x / bounds.Right(), 1.f - panelPosition.y / bounds.Bottom()};
}

Engine::Vector2 ExtensionMethods::GetScreenCoordinate(Engine::Vector2 panelPosition, Engine::UI::VisualElement& root) {
    // The border widths go in before the division, because they are panel units and the result of
    // it is a fraction.
    panelPosition.x += root.ResolvedStyle().borderLeftWidth();
    panelPosition.y += root.ResolvedStyle().borderTopWidth();
    Engine::Vector2 normalised = NormalizeClickEventPosition(panelPosition, root);
    return {normalised.x * static_cast<float>(Engine::Screen::Width()),
            normalised.y * static_cast<float>(Engine::Screen::Height())};
}

void ExtensionMethods::AlignToCenterOf(VisualElement* element, VisualElement* target) {
    if (!element || !target || !element->GetPanel()) return;
    Engine::RectF bounds = target->WorldBound();
    if (!Finite(bounds)) return;
    // PlaceCentreAt expects the parent's coordinates, so the centres meet when element's parent
    // shares the panel root's local space.
    PlaceCentreAt(*element, element->GetPanel()->Root().WorldToLocal(bounds.Center()));
}

void ExtensionMethods::ResetTransformation(Engine::Transform& transform) {
    // Position is set in world space but rotation and scale are local, so a child lands on the
    // world origin and still inherits its parent's rotation and scale.
    transform.SetPosition({0.f, 0.f, 0.f});
    transform.SetLocalRotation(0.f);
    transform.SetLocalScale({1.f, 1.f, 1.f});
}

Engine::Vector3 ExtensionMethods::GetWorldPosition(VisualElement* element, Engine::Camera* camera, float zDepth) {
    if (!camera) camera = Engine::Camera::Main();
    if (!element || !camera || !element->GetPanel()) return {};
    // World bounds are panel units with y down; the camera wants screen pixels with y up.
    Engine::Vector2 screen = element->GetPanel()->PanelToScreen(element->WorldBound().Center());
    return ScreenPosToWorldPos(screen, camera, zDepth);
}

void ExtensionMethods::MoveToWorldPosition(VisualElement* element, Engine::Vector3 worldPosition,
                                           Engine::Vector2 worldSize) {
    Engine::Camera* camera = Engine::Camera::Main();
    if (!element || !camera || !element->GetPanel()) return;
    const Engine::UI::Panel& panel = *element->GetPanel();
    auto toPanel = [&](Engine::Vector3 world) {
        Engine::Vector3 screen = camera->WorldToScreenPoint(world);
        return panel.ScreenToPanel({screen.x, screen.y});
    };
    // World y grows upwards, so the rectangle's far corner lies below its position.
    Engine::Vector2 a = toPanel(worldPosition);
    Engine::Vector2 b = toPanel(worldPosition + Engine::Vector3{worldSize.x, -worldSize.y, 0.f});
    // Taking the smaller x and y yields the top-left corner even if the projection swaps the two.
    // A translation counts from the laid-out place, so the element reaches this point when its
    // layout puts it at the panel's origin.
    element->Style().SetTranslate(Engine::Vector2{std::min(a.x, b.x), std::min(a.y, b.y)});
}

void ExtensionMethods::ClampToScreenBounds(VisualElement* element, Engine::Camera* camera) {
    if (!camera) camera = Engine::Camera::Main();
    if (!element || !camera || !element->GetPanel()) return;
    const Engine::UI::Panel& panel = *element->GetPanel();
    Engine::RectF bounds = element->WorldBound();
    if (!Finite(bounds)) return;
    // Direct children only. One whose bounds are not finite is left out instead of spoiling the
    // union.
    for (const auto& child : element->Children())
        if (Engine::RectF b = child->WorldBound(); Finite(b)) bounds = Union(bounds, b);
    const float width = static_cast<float>(camera->PixelWidth()), height = static_cast<float>(camera->PixelHeight());
    // These three are divisors below.
    if (width <= 0.f || height <= 0.f || panel.Scale() <= 0.f) return;
    Engine::Vector2 centre = panel.PanelToScreen(bounds.Center());
    const float vx = centre.x / width, vy = centre.y / height;
    // The clamp works in fractions of the view. In a 1000 pixel view at scale 2, bounds 100 units
    // wide have a half extent of 0.1; a centre at 950 pixels is 0.95, clamps to 0.9 and gives dx
    // -50, which is -25 panel units.
    const float dx = (ClampIntoView(vx, bounds.w * panel.Scale() * 0.5f / width) - vx) * width;
    const float dy = (ClampIntoView(vy, bounds.h * panel.Scale() * 0.5f / height) - vy) * height;
    // Screen y grows upwards, panel y downwards.
    Engine::Vector2 shift{dx / panel.Scale(), -dy / panel.Scale()};
    // The shift is relative, so it is added to the translation in force; set alone it would throw
    // that away.
    element->Style().SetTranslate(CurrentTranslation(*element) + shift);
}

void ExtensionMethods::SetAspectRatio(VisualElement* element, float aspectRatio) {
    if (!element) return;
    // Written as a negated comparison because NaN fails every ordering test and so is caught here
    // too.
    if (!(aspectRatio > 0.f) || !std::isfinite(aspectRatio)) {
        Engine::Log::Warning("SetAspectRatio needs a positive aspect ratio, not " + std::to_string(aspectRatio));
        return;
    }
    // The element owns the callback, so it never outlives the element it points at.
    element->RegisterCallback<Engine::UI::GeometryChangedEvent>([element, aspectRatio](Engine::UI::GeometryChangedEvent&) {
                const float width = element->ResolvedWidth();
                // A width of 160 at 16/9 gives 90. Height comes from width alone, so a further
                // event caused by this change sets the same height again while the width stays
                // put.
                if (std::isfinite(width)) element->Style().SetHeight(Length::Px(width / aspectRatio));
            })
        .Forget();
}

void ExtensionMethods::AlignToGameObject(VisualElement* element, Engine::GameObject* object, Engine::Camera* camera,
                                         VisualElement* root) {
    // There is no fallback to the main camera here, unlike in the methods above.
    if (!element || !object || !camera || !root) return;
    Engine::Vector3 screen = camera->WorldToScreenPoint(object->transform().Position());
    // The point is in root's local space, so root should be element's parent or share its origin.
    PlaceCentreAt(*element, ScreenToLocal(*root, {screen.x, screen.y}));
}

Engine::Vector2 ExtensionMethods::ScreenToLocal(VisualElement& root, Engine::Vector2 screenPosition) {
    // Through the panel: its units are screen pixels only when it is not scaled.
    const Engine::UI::Panel* panel = root.GetPanel();
    // Off a panel one unit is taken as one pixel and y is turned over: y 1000 on a screen 1080
    // high becomes 80.
    Engine::Vector2 panelPoint =
        panel ? panel->ScreenToPanel(screenPosition)
              : Engine::Vector2{screenPosition.x, static_cast<float>(Engine::Screen::Height()) - screenPosition.y};
    return root.WorldToLocal(panelPoint);
}

void ExtensionMethods::UpdateLocalizedChoices(Engine::UI::DropdownField* dropdown, std::vector<std::string> choices,
                                              const std::string& currentValue,
                                              const std::vector<std::string>& optionKeys) {
    if (!dropdown) return;
    dropdown->SetChoices(std::move(choices));
    // The position is the only link between the two lists, so choices and optionKeys must be in
    // the same order.
    auto key = std::find(optionKeys.begin(), optionKeys.end(), currentValue);
    const auto index = key - optionKeys.begin();
    // choices has been moved from, so the count is read back from the dropdown. Without a match,
    // or with fewer choices than keys, the selection stays as SetChoices left it.
    if (key != optionKeys.end() && index < static_cast<std::ptrdiff_t>(dropdown->Choices().size()))
        dropdown->SetIndexWithoutNotify(static_cast<int>(index));
    dropdown->MarkDirtyRepaint();
}

}  // namespace Main::Project::Scripts::Utils
