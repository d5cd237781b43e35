#pragma once
#include <string>

namespace Gameplay::UI::InGameView {

// What the tool controller needs of the HUD's cooldown panel.
class ICooldownView {
public:
    virtual ~ICooldownView() = default;
    // 0 to 100: the share of the cooldown still to run.
    virtual void UpdateProgress(float progress) = 0;
    virtual void UpdateRemainTime(const std::string& time) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

}  // namespace Gameplay::UI::InGameView
