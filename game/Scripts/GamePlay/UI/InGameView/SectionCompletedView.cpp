/*
 * Plays the section banner as one awaitable sequence. Open places the label holder off the left
 * edge, shows the view, slides the holder to the centre, rests, slides it off the right edge and
 * hides the view. SlideElement does each slide frame by frame, while the pulse scales the root, so
 * the two effects work on different elements.
 */
#include "Scripts/GamePlay/UI/InGameView/SectionCompletedView.h"

#include <algorithm>
#include <string>

#include "Scripts/Utils/VistelExtentions.h"
#include "core/Application.h"
#include "tasks/Awaitables.h"
#include "tasks/WhenAll.h"
#include "ui/Label.h"
#include "ui/Panel.h"

namespace Gameplay::UI::InGameView {

void SectionCompletedView::SetVisualElements() {
    _sectionLabel = &Require<Engine::UI::Label>("StageLabel");
    _labelHolder = &Require("LabelHolder");
    (void)_showClass;
    (void)_hidelass;
}

Engine::Task<> SectionCompletedView::Open(int section) {
    // The slide must start and end off the panel, so it is measured in the panel's own units.
    Engine::UI::Panel* panel = _rootElement->GetPanel();
    // With a width of 1080, also the fallback without a panel, the holder travels from -1080 to 0
    // and later to 1080.
    const float w = panel ? panel->Size().x : 1080.f;
    _sectionLabel->SetText(std::to_string(section));
    // Position and opacity are set before Show, so the label does not flash at its resting place.
    _labelHolder->Style().SetTranslate(Engine::Vector2{-w, 0.f});
    _labelHolder->Style().SetOpacity(0.f);
    Show();
    co_await Engine::NextFrame();
    {
        Engine::Task<> pulse = Utils::VistelExtentions::ScaleUpDownAnimationTask(_rootElement, 1.1f, 150);
        Engine::Task<> slideIn = SlideElement(_labelHolder, {0.f, 0.f}, 0.5f, Engine::Ease::OutBack);
        Engine::Task<> both = Engine::WhenAll(pulse, slideIn);
        co_await both;
    }
    co_await Engine::Delay(1.0);
    Engine::Task<> slideOut = SlideElement(_labelHolder, {w, 0.f}, 0.5f, Engine::Ease::InBack);
    co_await slideOut;
    Engine::Task<> pulseOut = Utils::VistelExtentions::ScaleUpDownAnimationTask(_rootElement, 1.1f, 150);
    co_await pulseOut;
    Hide();
}

Engine::Task<> SectionCompletedView::SlideElement(Engine::UI::VisualElement* element, Engine::Vector2 target,
                                                  float duration, Engine::Ease ease) {
    // The slide starts from the current translation, so the second slide continues where the first
    // one ended.
    const Engine::UI::AnimValue current = element->CurrentAnimValue(Engine::UI::AnimatedProperty::Translate);
    const Engine::Vector2 start{current.v[0], current.v[1]};
    float elapsed = 0.f;
    while (elapsed < duration) {
        elapsed += Engine::Time::DeltaTime();
        const float t = std::clamp(elapsed / duration, 0.f, 1.f);
        // The back eases leave the 0 to 1 range; the clamp cuts that off, so the element never
        // passes its start or target.
        const float k = std::clamp(Engine::Evaluate(ease, t), 0.f, 1.f);
        element->Style().SetTranslate(Engine::Vector2{start.x + k * (target.x - start.x), start.y + k * (target.y - start.y)});
        element->Style().SetOpacity(ease == Engine::Ease::OutBack ? t : 1.f - t);
        co_await Engine::NextFrame();
    }
    element->Style().SetTranslate(target);
}

}  // namespace Gameplay::UI::InGameView
