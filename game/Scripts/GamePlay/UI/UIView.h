#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "ui/VisualElement.h"

namespace Gameplay::UI {

// The base of every screen and panel: one named element of a UI document (the root), shown and
// hidden through its display style, at once or with a short fade-and-scale. A view is built in
// two phases: Create constructs it whole, then runs Initialize once; the container injects it
// after that, so nothing reached from Initialize may use an injected service.
//
// Visibility follows the latest call: a show or hide supersedes the completion steps of an
// animation that an earlier call started (its FinishedShowAnim or onCompleted never run).
class UIView {
public:
    // Throws std::invalid_argument for a missing root.
    UIView(Engine::UI::VisualElement* root, bool hideOnAwake = true);
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    template <class V, class... Args>
    static std::unique_ptr<V> Create(Args&&... args) {
        auto view = std::make_unique<V>(std::forward<Args>(args)...);
        view->Initialize();
        return view;
    }

    Engine::UI::VisualElement* Root() const { return _rootElement; }
    // True while the root's own display style is none; a display the view never set is not hidden.
    bool IsHidden() const;

    virtual void Start() {}
    virtual void Initialize();
    virtual void Show();
    virtual void Hide();
    // The end of the view's life: views that subscribed to a service at injection let go here.
    virtual void Dispose() {}
    virtual void FinishedShowAnim() {}

    // Fire-and-forget: a 150 ms fade in and a scale 0.8 -> 1.1 -> 1.0 (200 ms each), then
    // FinishedShowAnim.
    void ShowWithAnimation();
    // Fire-and-forget: a 150 ms fade out and a scale to 1.1 (200 ms), then display none and
    // onCompleted. The root stays at opacity 0 and scale 1.1.
    void HideWithAnimation(std::function<void()> onCompleted = {});

protected:
    virtual void SetVisualElements() {}
    virtual void RegisterButtonCallbacks() {}

    // The first element of that name under the root; throws std::invalid_argument naming it
    // and the root when the document lacks it.
    Engine::UI::VisualElement& Require(const std::string& name) const;
    template <class T>
    T& Require(const std::string& name) const;
    template <class T>
    static T& RequireIn(Engine::UI::VisualElement& parent, const std::string& name);

    // Starts a new visibility request; the animations of older requests stop taking effect.
    uint64_t NewVisibilityRequest();
    bool IsCurrentRequest(uint64_t request) const { return request == _visibilityRequest; }
    // Lets a callback find out whether the view still exists when it runs.
    std::weak_ptr<int> LifeToken() const { return _life; }
    // Writes the root's showing or hiding to the event trace, when one is open.
    void TraceVisibility(bool shown) const;

    bool _hideOnAwake = true;
    Engine::UI::VisualElement* const _rootElement;

private:
    std::shared_ptr<int> _life = std::make_shared<int>(0);
    uint64_t _visibilityRequest = 0;
};

[[noreturn]] void ThrowMissingElement(const Engine::UI::VisualElement& parent, const std::string& name);

template <class T>
T& UIView::RequireIn(Engine::UI::VisualElement& parent, const std::string& name) {
    T* found = parent.template Q<T>(name);
    if (!found) ThrowMissingElement(parent, name);
    return *found;
}

template <class T>
T& UIView::Require(const std::string& name) const {
    return RequireIn<T>(*_rootElement, name);
}

}  // namespace Gameplay::UI
