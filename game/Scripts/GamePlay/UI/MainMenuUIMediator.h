#pragma once
#include <memory>

#include "Scripts/GamePlay/UI/MainMenuView/MenuBarController.h"
#include "core/Component.h"
#include "di/Resolver.h"

namespace Engine {
class ContainerBuilder;
}
namespace Engine::UI {
class UIDocument;
class VisualElement;
}  // namespace Engine::UI
namespace GamePlay {
class SceneLoader;
}
namespace Gameplay {
class TutorialController;
}

namespace Gameplay::UI {

class UIView;
namespace MainMenuViews {
class HomeView;
class MainPopUpView;
class OptionBarView;
class SettingsView;
class UpgradeView;
}  // namespace MainMenuViews

// The UI root of the main menu: beside the menu's UI document it builds the menu's views from
// their named elements, has the menu's scope inject them and starts the tab bar. The views live
// as long as the menu scene and are disposed when it ends.
class MainMenuUIMediator : public Engine::Component, public Engine::IInjectable {
public:
    static void Register(Engine::ContainerBuilder& builder);

    MainMenuUIMediator();
    ~MainMenuUIMediator() override;

    void Inject(Engine::IObjectResolver& resolver) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    MainMenuViews::HomeView* HomeView() const { return _homeView.get(); }
    MainMenuViews::UpgradeView* UpgradeView() const { return _upgradeView.get(); }
    MainMenuViews::MainPopUpView* PopUpView() const { return _popUpView.get(); }
    MainMenuViews::OptionBarView* OptionBarView() const { return _optionBarView.get(); }
    MainMenuViews::SettingsView* SettingsView() const { return _settingsView.get(); }
    MainMenuViews::MenuBarController* MenuBar() const { return _menuBarController.get(); }
    Engine::UI::VisualElement* RootElement() const { return _root; }

private:
    Engine::UI::VisualElement* ViewRoot(const char* name) const;
    void Setup();
    void Config();
    void DisposeViews();

    GamePlay::SceneLoader* _sceneLoader = nullptr;
    Engine::IObjectResolver* _resolver = nullptr;
    Gameplay::TutorialController* _tutorialController = nullptr;
    Engine::UI::UIDocument* _document = nullptr;
    Engine::UI::VisualElement* _root = nullptr;
    std::unique_ptr<MainMenuViews::HomeView> _homeView;
    std::unique_ptr<MainMenuViews::UpgradeView> _upgradeView;
    std::unique_ptr<MainMenuViews::MainPopUpView> _popUpView;
    std::unique_ptr<MainMenuViews::OptionBarView> _optionBarView;
    std::unique_ptr<MainMenuViews::MenuBarController> _menuBarController;
    MainMenuViews::MenuBarControllerData _menuBarControllerData;
    std::unique_ptr<MainMenuViews::SettingsView> _settingsView;
    bool _disposed = false;
};

}  // namespace Gameplay::UI
