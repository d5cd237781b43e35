#include "Quoril/UI/Scripts/MediaQuery.h"

#include <cmath>
#include <limits>

#include "Quoril/UI/Scripts/MediaQueryEvents.h"
#include "content/ComponentRegistry.h"
#include "render/Screen.h"
#include "ui/UIDocument.h"
#include "ui/UIEvents.h"

namespace Quoril::UI {

ENGINE_REGISTER_COMPONENT(MediaQuery, "MediaQuery");

namespace {

Engine::Vector2 ScreenPixels() {
    return {static_cast<float>(Engine::Screen::Width()), static_cast<float>(Engine::Screen::Height())};
}

}  // namespace

MediaAspectRatio MediaQuery::CalculateAspectRatio(float width, float height) {
    if (std::fabs(height) < std::numeric_limits<float>::min()) return MediaAspectRatio::Undefined;
    return width / height >= LandscapeMin ? MediaAspectRatio::Landscape : MediaAspectRatio::Portrait;
}

void MediaQuery::OnEnable() {
    Engine::UI::UIDocument* doc = document.Get();
    if (!doc) return;
    // One registration however often the component is enabled.
    _geometry.Dispose();
    if (Engine::UI::VisualElement* root = doc->RootVisualElement())
        _geometry = root->RegisterCallback<Engine::UI::GeometryChangedEvent>(
            [this](Engine::UI::GeometryChangedEvent&) { UpdateResolution(); });
    QueryResolution();
}

void MediaQuery::Start() {
    if (document.Get()) QueryResolution();
}

void MediaQuery::OnDisable() { _geometry.Dispose(); }

void MediaQuery::QueryResolution() {
    const Engine::Vector2 size = ScreenPixels();
    auto& events = MediaQueryEvents::Current();
    const Engine::Vector2 d = size - _currentResolution;
    if (d.x * d.x + d.y * d.y >= 1e-10f) {
        _currentResolution = size;
        events.ResolutionUpdated.Invoke(size);
    }
    const MediaAspectRatio ratio = CalculateAspectRatio(size.x, size.y);
    if (ratio != _currentAspectRatio) {
        _currentAspectRatio = ratio;
        events.AspectRatioUpdated.Invoke(ratio);
    }
}

// What it announces is stored too: a query that is disabled, misses a change and is enabled
// again must compare against what its listeners last heard, or it would keep them on the old class.
void MediaQuery::UpdateResolution() {
    const Engine::Vector2 size = ScreenPixels();
    _currentResolution = size;
    _currentAspectRatio = CalculateAspectRatio(size.x, size.y);
    auto& events = MediaQueryEvents::Current();
    events.ResolutionUpdated.Invoke(size);
    events.AspectRatioUpdated.Invoke(_currentAspectRatio);
}

}  // namespace Quoril::UI
