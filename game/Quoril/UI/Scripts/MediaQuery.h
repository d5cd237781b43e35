#pragma once
#include "Quoril/UI/Scripts/MediaAspectRatio.h"
#include "core/Component.h"
#include "core/Event.h"
#include "core/Math.h"
#include "core/Object.h"

namespace Engine::UI {
class UIDocument;
}

namespace Quoril::UI {

// Watches the screen's size through a document's root and announces its size and its class
// (landscape from a width of 1.2 heights on, else portrait; undefined without a height).
class MediaQuery : public Engine::Component {
public:
    static constexpr float LandscapeMin = 1.2f;

    Engine::Handle<Engine::UI::UIDocument> document;

    template <class V>
    void VisitFields(V& v) {
        v("document", document);
    }

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    // Announces what changed since the last query, and stores it.
    void QueryResolution();
    // Announces the size and its class whatever was stored, and stores them (a geometry change
    // of the root).
    void UpdateResolution();
    static MediaAspectRatio CalculateAspectRatio(float width, float height);

    Engine::Vector2 CurrentResolution() const { return _currentResolution; }
    MediaAspectRatio CurrentAspectRatio() const { return _currentAspectRatio; }

private:
    Engine::Vector2 _currentResolution{0.f, 0.f};
    MediaAspectRatio _currentAspectRatio = MediaAspectRatio::Undefined;
    Engine::Subscription _geometry;
};

}  // namespace Quoril::UI
