/*
 * Shows and hides a root element and guards its animations against calls that overlap. Every
 * change of visibility first takes a new request number, which also stops the running fade and
 * scale. Animation callbacks keep that number and a weak life token, and act only while the view
 * exists and no newer request has been made.
 */
#include "Scripts/GamePlay/UI/UIView.h"

#include "serialization/TraceLog.h"
#include "ui/InlineStyle.h"

namespace Gameplay::UI {

using Engine::UI::Display;
using Engine::UI::VisualElement;

void ThrowMissingElement(const VisualElement& parent, const std::string& name) {
    const std::string where = parent.Name().empty() ? std::string("the document") : "\"" + parent.Name() + "\"";
    throw std::invalid_argument("UI: " + where + " has no element \"" + name + "\"");
}

UIView::UIView(VisualElement* root, bool hideOnAwake) : _hideOnAwake(hideOnAwake), _rootElement(root) {
    if (!root) throw std::invalid_argument("UI: a view needs a root element");
}

UIView::~UIView() = default;

VisualElement& UIView::Require(const std::string& name) const {
    VisualElement* found = _rootElement->Q(name);
    if (!found) ThrowMissingElement(*_rootElement, name);
    return *found;
}

bool UIView::IsHidden() const {
    auto display = _rootElement->Style().GetDisplay();
    return display && *display == Display::None;
}

void UIView::Initialize() {
    // Hiding comes before the element lookup, so an override of Hide must cope with members that
    // are still null.
    if (_hideOnAwake) Hide();
    SetVisualElements();
    RegisterButtonCallbacks();
}

uint64_t UIView::NewVisibilityRequest() {
    // The running fade and scale belong to the superseded request; stopping them keeps an
    // animation from undoing the newer state.
    for (auto property : {Engine::UI::AnimatedProperty::Opacity, Engine::UI::AnimatedProperty::Scale})
        if (auto running = _rootElement->RunningAnimation(property))
            Engine::UI::AnimationHandle(running).Stop();
    // Example: a show takes number 1 and a hide then takes 2; a late callback of the show compares
    // 1 with 2 and returns.
    return ++_visibilityRequest;
}

void UIView::TraceVisibility(bool shown) const {
    ENGINE_TRACE(shown ? "screen_shown" : "screen_hidden", {{"element", _rootElement->Name()}});
}

void UIView::Show() {
    NewVisibilityRequest();
    // Only display changes here; opacity and scale keep their present values.
    _rootElement->Style().SetDisplay(Display::Flex);
    TraceVisibility(true);
}

void UIView::Hide() {
    NewVisibilityRequest();
    _rootElement->Style().SetDisplay(Display::None);
    TraceVisibility(false);
}

void UIView::ShowWithAnimation() {
    const uint64_t request = NewVisibilityRequest();
    VisualElement* root = _rootElement;
    // The start values are set before the root is displayed, so it doesn't appear at full size
    // first.
    root->Style().SetOpacity(0.f);
    root->Style().SetScale(0.8f);
    root->Style().SetDisplay(Display::Flex);
    TraceVisibility(true);
    root->AnimateOpacity(1.f, 150.f);
    std::weak_ptr<int> life = _life;
    root->AnimateScale(1.1f, 200.f).OnCompleted([this, life, request, root] {
        // The token is tested first because IsCurrentRequest reads a member, which is invalid once
        // the view is destroyed.
        if (life.expired() || !IsCurrentRequest(request)) return;
        root->AnimateScale(1.f, 200.f).OnCompleted([this, life, request] {
            if (life.expired() || !IsCurrentRequest(request)) return;
            FinishedShowAnim();
        });
    });
}

void UIView::HideWithAnimation(std::function<void()> onCompleted) {
    const uint64_t request = NewVisibilityRequest();
    VisualElement* root = _rootElement;
    // An interrupted show can leave the root half faded or scaled, so the hide starts from full
    // opacity and normal size.
    root->Style().SetOpacity(1.f);
    root->Style().SetScale(1.f);
    root->Style().SetDisplay(Display::Flex);
    root->AnimateOpacity(0.f, 150.f);
    std::weak_ptr<int> life = _life;
    // The end hangs on the scale, which at 200 ms outlasts the 150 ms fade, so the root is
    // transparent before it leaves the layout.
    root->AnimateScale(1.1f, 200.f).OnCompleted([this, life, request, root, onCompleted = std::move(onCompleted)] {
        if (life.expired() || !IsCurrentRequest(request)) return;
        root->Style().SetDisplay(Display::None);
        TraceVisibility(false);
        if (onCompleted) onCompleted();
    });
}

}  // namespace Gameplay::UI
