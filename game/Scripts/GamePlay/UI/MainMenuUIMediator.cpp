/*
 * Builds the main menu from one UI document and owns its views and tab bar. Inject has to come
 * before Awake, because Awake creates the views in Setup and then passes them to the stored
 * resolver in Config. Start forwards to the upgrade view, and OnDestroy disposes the views and
 * takes the tutorial's background back. The tab bar gets raw pointers to views that are owned
 * here.
 */
#include "Scripts/GamePlay/UI/MainMenuUIMediator.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "Scripts/GamePlay/Controllers/TutorialController.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "Scripts/GamePlay/UI/MainMenuView/HomeView.h"
#include "Scripts/GamePlay/UI/MainMenuView/MainPopUpView.h"
#include "Scripts/GamePlay/UI/MainMenuView/OptionBarView.h"
#include "Scripts/GamePlay/UI/MainMenuView/SettingsView.h"
#include "Scripts/GamePlay/UI/MainMenuView/UpgradeView.h"
#include "content/ComponentRegistry.h"
#include "core/GameObject.h"
#include "di/Container.h"
#include "ui/UIDocument.h"

namespace Gameplay::UI {

ENGINE_REGISTER_COMPONENT(MainMenuUIMediator, "MainMenuUIMediator");

// Defined here and not in the header, where the view classes are only forward declared: destroying
// a unique_ptr needs the complete type.
MainMenuUIMediator::MainMenuUIMediator() = default;
MainMenuUIMediator::~MainMenuUIMediator() = default;

void MainMenuUIMediator::Register(Engine::ContainerBuilder& builder) {
    builder.RegisterComponentInHierarchy<MainMenuUIMediator>();
}

void MainMenuUIMediator::Inject(Engine::IObjectResolver& resolver) {
    _resolver = &resolver;
    _sceneLoader = &resolver.Resolve<GamePlay::SceneLoader>();
    _tutorialController = &resolver.Resolve<Gameplay::TutorialController>();
}

void MainMenuUIMediator::Awake() {
    _document = gameObject().GetComponent<Engine::UI::UIDocument>();
    if (!_document) throw std::logic_error("MainMenuUIMediator: no UI document on its object");
    // The document's own creation step may come after this one.
    if (!_document->SourceAsset() && !_document->source.empty()) _document->LoadSource(_document->source);
    _root = _document->RootVisualElement();
    Setup();
    Config();
}

// Looks a view's root up by name and throws when it is absent, so a renamed element in the
// document stops the menu during Awake instead of giving a view a null root.
Engine::UI::VisualElement* MainMenuUIMediator::ViewRoot(const char* name) const {
    Engine::UI::VisualElement* root = _root->Q(name);
    if (!root)
        throw std::invalid_argument("MainMenuUIMediator: the UI document \"" + _document->source +
                                    "\" has no element \"" + name + "\"");
    return root;
}

void MainMenuUIMediator::Setup() {
    // Set before Config runs, because injecting the home view and initializing the tab bar both
    // start tutorial steps.
    if (_tutorialController) _tutorialController->SetClickableBackground(ViewRoot("TutorialBackground"));
    _homeView = UIView::Create<MainMenuViews::HomeView>(ViewRoot("HomeScreen"));
    _upgradeView = UIView::Create<MainMenuViews::UpgradeView>(ViewRoot("UpgradeScreen"));
    _popUpView = UIView::Create<MainMenuViews::MainPopUpView>(ViewRoot("MainPopUpScreen"));
    _settingsView = UIView::Create<MainMenuViews::SettingsView>(ViewRoot("SettingsPage"));
    _optionBarView = UIView::Create<MainMenuViews::OptionBarView>(ViewRoot("OptionsBar"));
    // These pointers must be filled before the controller is built, since it copies the struct; a
    // later change to _menuBarControllerData would not reach it.
    _menuBarControllerData.MainPopUpView = _popUpView.get();
    _menuBarControllerData.HomeView = _homeView.get();
    _menuBarControllerData.UpgradeView = _upgradeView.get();
    _menuBarControllerData.Root = ViewRoot("MenuBar");
    _menuBarController = std::make_unique<MainMenuViews::MenuBarController>(_menuBarControllerData);
    _optionBarView->SettingView = _settingsView.get();
}

void MainMenuUIMediator::Config() {
    _resolver->Inject(*_homeView);
    _resolver->Inject(*_upgradeView);
    _resolver->Inject(*_popUpView);
    _resolver->Inject(*_settingsView);
    _resolver->Inject(*_optionBarView);
    _resolver->Inject(*_menuBarController);
    // Comes last: Initialize shows the home view, whose page is built from the progress and level
    // data injected above.
    _menuBarController->Initialize();
}

void MainMenuUIMediator::Start() {
    if (_upgradeView) _upgradeView->Start();
}

void MainMenuUIMediator::DisposeViews() {
    if (_disposed) return;
    // The flag makes a second call do nothing. Views can still be null here if Awake threw partway
    // through Setup, hence the check in the loop.
    _disposed = true;
    for (UIView* view : std::initializer_list<UIView*>{_homeView.get(), _upgradeView.get(), _popUpView.get(),
                                                       _settingsView.get(), _optionBarView.get()})
        if (view) view->Dispose();
}

void MainMenuUIMediator::OnDestroy() {
    DisposeViews();
    // The tracker outlives this scene; it must not pulse or place a highlight that is gone.
    if (_tutorialController && _root && _tutorialController->ClickableBackground() == _root->Q("TutorialBackground"))
        _tutorialController->SetClickableBackground(nullptr);
}

}  // namespace Gameplay::UI
