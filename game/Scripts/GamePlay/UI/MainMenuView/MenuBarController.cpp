/*
 * Switches the main menu between the home and upgrade screens and marks the tab in use. The
 * constructor finds the tabs and wires two of them, Inject adds haptics and the tutorial, and
 * Initialize sets the first state. Each switch shows one view, hides the other and goes through
 * ClickedBtn. The views are not owned here and may be null.
 */
#include "Scripts/GamePlay/UI/MainMenuView/MenuBarController.h"

#include <stdexcept>

#include "Scripts/GamePlay/Controllers/HapticControlller.h"
#include "Scripts/GamePlay/Controllers/TutorialController.h"
#include "Scripts/GamePlay/UI/MainMenuView/MainPopUpView.h"
#include "Scripts/GamePlay/UI/UIView.h"
#include "ui/Button.h"

namespace Gameplay::UI::MainMenuViews {

using Engine::UI::Button;

MenuBarController::MenuBarController(const MenuBarControllerData& data) : _data(data), _root(data.Root) {
    if (!_root) throw std::invalid_argument("MenuBarController: no tab bar element");
    auto require = [this](const char* name) {
        Button* button = _root->Q<Button>(name);
        if (!button) ThrowMissingElement(*_root, name);
        return button;
    };
    // The element names and the fields are crossed: "menu__shop-button" opens the upgrade screen,
    // and "menu__upgrade-button" is the tab without a page.
    _upgradeBtn = require("menu__shop-button");
    _homeBtn = require("menu__home-button");
    _shopBtn = require("menu__upgrade-button");
    _homeBtn->clicked.Add([this] { OnHomeClicked(); }).Forget();
    // The third tab is wired to nothing: it has no page.
    _upgradeBtn->clicked.Add([this] { OnUpgradeClicked(); }).Forget();
}

void MenuBarController::Inject(Engine::IObjectResolver& resolver) {
    _hapticControlller = &resolver.Resolve<::Controllers::HapticControlller>();
    _tutorialController = &resolver.Resolve<Gameplay::TutorialController>();
}

void MenuBarController::Initialize() {
    Show({_data.HomeView});
    Hide({_data.UpgradeView, _data.MainPopUpView});
    // Goes through the same path as a click, so the selection haptic also plays when the menu
    // opens, provided Inject has run.
    ClickedBtn(_homeBtn);
    if (_tutorialController) _tutorialController->TutorialStart(TutorialType::UpgradeBarBtn, _upgradeBtn);
}

void MenuBarController::ClickedBtn(Button* button) {
    // Cleared from all three tabs, so at most one stays marked whichever was active before.
    for (Button* tab : {_homeBtn, _upgradeBtn, _shopBtn}) tab->RemoveClass(ActiveBtnClass);
    button->AddClass(ActiveBtnClass);
    if (_hapticControlller) _hapticControlller->PlayHaptic(Engine::HapticPreset::Selection);
}

void MenuBarController::Show(std::initializer_list<UIView*> views) {
    for (UIView* view : views)
        if (view) view->Show();
}

void MenuBarController::Hide(std::initializer_list<UIView*> views) {
    for (UIView* view : views)
        if (view) view->Hide();
}

void MenuBarController::OnUpgradeClicked() {
    Hide({_data.HomeView});
    Show({_data.UpgradeView});
    ClickedBtn(_upgradeBtn);
    if (_tutorialController) _tutorialController->TutorialTypeCompleted(TutorialType::UpgradeBarBtn).Forget();
}

void MenuBarController::OnHomeClicked() {
    // A click while already at home shows the view again, which rebuilds its page.
    Show({_data.HomeView});
    Hide({_data.UpgradeView});
    ClickedBtn(_homeBtn);
}

}  // namespace Gameplay::UI::MainMenuViews
