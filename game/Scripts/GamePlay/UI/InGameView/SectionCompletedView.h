#pragma once
#include "Scripts/GamePlay/UI/UIView.h"
#include "core/Math.h"
#include "tasks/Task.h"
#include "tween/Ease.h"

namespace Engine::UI {
class Label;
}

namespace Gameplay::UI::InGameView {

// The section banner ("TurnCompletedScreen"): a label holder slides in from the left, rests a
// second and slides out to the right, on scaled game time (it stands still while the game is
// paused). The level driver awaits it before the boss wave.
class SectionCompletedView : public UIView {
public:
    explicit SectionCompletedView(Engine::UI::VisualElement* root) : UIView(root, true) {}

    // Completes when the banner is hidden again (about 2.3 s of game time and a frame).
    Engine::Task<> Open(int section);
    // Moves the element's translation to target over duration seconds of scaled time; the
    // opacity rises with OutBack and falls otherwise.
    static Engine::Task<> SlideElement(Engine::UI::VisualElement* element, Engine::Vector2 target, float duration,
                                       Engine::Ease ease);

    Engine::UI::Label* SectionLabel() const { return _sectionLabel; }
    Engine::UI::VisualElement* LabelHolder() const { return _labelHolder; }

protected:
    void SetVisualElements() override;

private:
    Engine::UI::Label* _sectionLabel = nullptr;
    Engine::UI::VisualElement* _labelHolder = nullptr;
    const char* _showClass = "stage--holder--show";
    const char* _hidelass = "stage--holder--hide";
};

}  // namespace Gameplay::UI::InGameView
