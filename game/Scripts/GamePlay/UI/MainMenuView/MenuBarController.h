#pragma once
#include <initializer_list>

#include "di/Resolver.h"

namespace Engine::UI {
class Button;
class VisualElement;
}  // namespace Engine::UI
namespace Controllers {
class HapticControlller;
}
namespace Gameplay {
class TutorialController;
}
namespace Gameplay::UI {
class UIView;
}

namespace Gameplay::UI::MainMenuViews {

class MainPopUpView;

struct MenuBarControllerData {
    Engine::UI::VisualElement* Root = nullptr;
    UIView* HomeView = nullptr;
    UIView* UpgradeView = nullptr;
    MainMenuViews::MainPopUpView* MainPopUpView = nullptr;
};

// The tab bar along the bottom of the main menu: the home tab shows the level select, the
// "menu__shop-button" tab the upgrade screen; the third tab has no page yet and does nothing.
// The active tab carries "menu__button--active".
class MenuBarController : public Engine::IInjectable {
public:
    static constexpr const char* ActiveBtnClass = "menu__button--active";
    static constexpr const char* BtnClass = "menu__button";

    // Throws std::invalid_argument when the bar lacks one of its three tabs.
    explicit MenuBarController(const MenuBarControllerData& data);

    void Inject(Engine::IObjectResolver& resolver) override;
    // The menu's first state: the home screen, the home tab, the tutorial's step on the upgrade tab.
    void Initialize();
    void ClickedBtn(Engine::UI::Button* button);
    static void Show(std::initializer_list<UIView*> views);
    static void Hide(std::initializer_list<UIView*> views);

    Engine::UI::Button* HomeButton() const { return _homeBtn; }
    Engine::UI::Button* UpgradeButton() const { return _upgradeBtn; }
    Engine::UI::Button* ShopButton() const { return _shopBtn; }

private:
    void OnHomeClicked();
    void OnUpgradeClicked();

    ::Controllers::HapticControlller* _hapticControlller = nullptr;
    Gameplay::TutorialController* _tutorialController = nullptr;
    MenuBarControllerData _data;
    Engine::UI::VisualElement* _root = nullptr;
    Engine::UI::Button* _homeBtn = nullptr;
    Engine::UI::Button* _upgradeBtn = nullptr;
    Engine::UI::Button* _shopBtn = nullptr;
};

}  // namespace Gameplay::UI::MainMenuViews
