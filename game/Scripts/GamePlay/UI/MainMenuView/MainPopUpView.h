#pragma once
#include "Scripts/GamePlay/UI/UIView.h"

namespace Gameplay::UI::MainMenuViews {

// The main menu's pop-up layer; the tab bar only hides it.
class MainPopUpView : public UIView {
public:
    explicit MainPopUpView(Engine::UI::VisualElement* root, bool hideOnAwake = true) : UIView(root, hideOnAwake) {}
};

}  // namespace Gameplay::UI::MainMenuViews
