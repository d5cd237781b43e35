#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/GamePlay/SceneLoad/ISplashMediator.h"
#include "core/Component.h"

namespace Engine::UI {
class UIDocument;
class VisualElement;
}

namespace GamePlay {

// The loader overlay: a full-screen document that survives scene changes and shows or hides its
// "IconLoader" element through four style classes, whose transitions the style sheet animates.
class LoaderMediator : public Engine::Component, public ISplashMediator {
public:
    static constexpr const char* _cloaseTag = "icon--loader-close";
    static constexpr const char* _openTag = "icon--loader-open";
    static constexpr const char* _emptyTag = "icon--loader-emty";
    static constexpr const char* _fullTag = "icon--loader-full";
    static constexpr float ShowSeconds = 0.5f;
    static constexpr float HideSeconds = 0.1f;

    // Takes the elements of the UI document on its object and starts hiding the overlay.
    void Awake() override;
    // Development keys: W shows, S hides (only with a keyboard).
    void Update() override;

    // Shows at once and completes 0.5 s of game time later; a hide switches the classes at once
    // and takes the icon off the display 0.1 s later, unless a show came in between.
    Engine::Task<void> SetSplash(bool status) override;
    void RemoveAllClass();

    // The overlay's elements from a document root.
    void Bind(Engine::UI::VisualElement& root);
    Engine::UI::VisualElement* Root() const { return _root.get(); }
    Engine::UI::VisualElement* IconLoader() const { return _iconBg; }
    const std::vector<Engine::UI::VisualElement*>& Clouds() const { return _clouds; }

private:
    Engine::UI::UIDocument* _uiDocument = nullptr;
    std::shared_ptr<Engine::UI::VisualElement> _root;
    std::vector<Engine::UI::VisualElement*> _clouds;
    Engine::UI::VisualElement* _iconBg = nullptr;
    uint64_t _splashRequests = 0;
};

}  // namespace GamePlay
