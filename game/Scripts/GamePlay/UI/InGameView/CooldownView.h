#pragma once
#include <string>

#include "Scripts/GamePlay/UI/InGameView/ICooldownView.h"
#include "Scripts/GamePlay/UI/UIView.h"

namespace Engine::UI {
class Label;
}
class RadialProgress;

namespace Gameplay::UI::InGameView {

// The tool's cooldown panel ("CoolDownScreen"): a bar that fills as the cooldown runs out and the
// seconds left. The tool controller shows it, updates it while the cooldown runs and hides it.
class CooldownView : public UIView, public ICooldownView {
public:
    explicit CooldownView(Engine::UI::VisualElement* root) : UIView(root, true) {}

    // progress: the share of the cooldown still to run, 0 to 100; the bar is full at 0.
    void UpdateProgress(float progress) override;
    // The label reads time followed by "s".
    void UpdateRemainTime(const std::string& time) override;
    void Show() override { ShowWithAnimation(); }
    void Hide() override { HideWithAnimation(); }

    Engine::UI::VisualElement* BarProgress() const { return _barProgress; }
    Engine::UI::Label* RemainTimeLabel() const { return _remainTimeLabel; }
    RadialProgress* Ring() const { return _radialProgress; }

protected:
    void SetVisualElements() override;

private:
    Engine::UI::VisualElement* _barProgress = nullptr;
    RadialProgress* _radialProgress = nullptr;
    Engine::UI::Label* _remainTimeLabel = nullptr;
};

}  // namespace Gameplay::UI::InGameView
