/*
 * Builds the in-game screens of a level from named elements of one UI document and connects them
 * to the level's services. Inject must come before Awake, because Awake ends by using the stored
 * resolver. Awake finds the document root, creates the views on it, then injects the ones that
 * need services and passes two of them to the tool controller. Views that can end or pause the
 * level share one screen state owned here. Start gives the option bar a delayed start, Update
 * serves the development keys, and OnDestroy disposes the views.
 */
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"

#include <stdexcept>

#include "Quoril/DataSave/GameData.h"
#include "Scripts/GamePlay/Controllers/ClawController.h"
#include "Scripts/GamePlay/SO/PerkAction.h"
#include "Scripts/GamePlay/UI/PerkSprites.h"
#include <SDL_scancode.h>

#include "Scripts/GamePlay/GameplayTaskHolder.h"
#include "Scripts/GamePlay/UI/InGameView/CooldownView.h"
#include "Scripts/GamePlay/UI/InGameView/FailView.h"
#include "Scripts/GamePlay/UI/InGameView/OptionBarView.h"
#include "Scripts/GamePlay/UI/InGameView/PerkView.h"
#include "Scripts/GamePlay/UI/InGameView/SectionCompletedView.h"
#include "Scripts/GamePlay/UI/InGameView/SettingsView.h"
#include "Scripts/GamePlay/UI/InGameView/SwipeView.h"
#include "Scripts/GamePlay/UI/InGameView/WinView.h"
#include "content/ComponentRegistry.h"
#include "core/Application.h"
#include "serialization/TraceLog.h"
#include "tasks/Awaitables.h"
#include "core/GameObject.h"
#include "di/Container.h"
#include "ui/UIDocument.h"

namespace Gameplay::UI {

ENGINE_REGISTER_COMPONENT(GameplayUIMediator, "GameplayUIMediator");


// Constructor and destructor are defined here because the header only forward-declares most view
// types, and unique_ptr needs the complete type to delete its object.
GameplayUIMediator::GameplayUIMediator() = default;
GameplayUIMediator::~GameplayUIMediator() = default;

void GameplayUIMediator::Register(Engine::ContainerBuilder& builder) {
    builder.RegisterComponentInHierarchy<GameplayUIMediator>().As<IGameplayUIMediator>().AsSelf();
}

void GameplayUIMediator::Inject(Engine::IObjectResolver& resolver) {
    _objectResolver = &resolver;
    _gameData = &resolver.Resolve<Quoril::DataSave::GameData>();
}

// The order matters: ViewRoot searches the root found by GetDependancyComponents, and Config
// dereferences views that Setup creates.
void GameplayUIMediator::Awake() {
    RegisterPerkSprites();
    GetDependancyComponents();
    Setup();
    Config();
}

// The root is read only after the source has been loaded, since the views look up their elements
// in it. Tracing is decided once here; a trace that becomes active later gets no callback.
void GameplayUIMediator::GetDependancyComponents() {
    _gameplayUIDocument = gameObject().GetComponent<Engine::UI::UIDocument>();
    if (!_gameplayUIDocument) throw std::logic_error("GameplayUIMediator: no UI document on its object");
    // The document's own creation step may come after this one.
    if (!_gameplayUIDocument->SourceAsset() && !_gameplayUIDocument->source.empty())
        _gameplayUIDocument->LoadSource(_gameplayUIDocument->source);
    _rootElement = _gameplayUIDocument->RootVisualElement();
    // Every text the player sees change reaches the event trace, by the element's name.
    if (Engine::TraceLog::Active())
        _rootElement->RegisterValueChangedCallback<std::string>([](Engine::UI::ChangeEvent<std::string>& e) {
            // An unnamed text element is reported under its nearest named ancestor, or under an
            // empty name when no ancestor has one.
            const Engine::UI::VisualElement* named = e.Target();
            while (named && named->Name().empty()) named = named->Parent();
            ENGINE_TRACE("ui_text", {{"element", named ? named->Name() : ""}, {"text", e.newValue}});
        }).Forget();
}

// Fails loudly instead of returning null, so a renamed screen element stops Setup at that view and
// the message names both document and element.
Engine::UI::VisualElement* GameplayUIMediator::ViewRoot(const char* name) const {
    Engine::UI::VisualElement* root = _rootElement->Q(name);
    if (!root)
        throw std::invalid_argument("GameplayUIMediator: the UI document \"" + _gameplayUIDocument->source +
                                    "\" has no element \"" + name + "\"");
    return root;
}

// The views receive _screenState itself, not a copy. It is declared before the view pointers in
// the class, so it is destroyed after them; keep that order.
void GameplayUIMediator::Setup() {
    _winView = UIView::Create<InGameView::WinView>(ViewRoot("WinScreen"), _screenState);
    _failView = UIView::Create<InGameView::FailView>(ViewRoot("FailScreen"), _screenState);
    _perkView = UIView::Create<InGameView::PerkView>(ViewRoot("PerkScreen"), perkViewData, _screenState,
                                                     gameObject().GetScene());
    _optionBarView = UIView::Create<InGameView::OptionBarView>(ViewRoot("GameplayOptionsBar"));
    _settingsView = UIView::Create<InGameView::SettingsView>(ViewRoot("PauseScreen"), _screenState);
    _swipeView = UIView::Create<InGameView::SwipeView>(ViewRoot("SwipeTutorial"), _screenState);
    _sectionCompletedView = UIView::Create<InGameView::SectionCompletedView>(ViewRoot("TurnCompletedScreen"));
    _cooldownView = UIView::Create<InGameView::CooldownView>(ViewRoot("CoolDownScreen"));
    _optionBarView->SetDocument(_gameplayUIDocument);
    _optionBarView->SetSettingsView(_settingsView.get());
}

// The section and cooldown views are not injected; the cooldown view is driven by the tool
// controller, which gets a plain pointer while ownership stays here.
void GameplayUIMediator::Config() {
    _objectResolver->Inject(*_perkView);
    _objectResolver->Inject(*_winView);
    _objectResolver->Inject(*_failView);
    _objectResolver->Inject(*_optionBarView);
    _objectResolver->Inject(*_settingsView);
    _objectResolver->Inject(*_swipeView);
    // The tool controller was injected before these views existed.
    _objectResolver->Resolve<Controllers::ClawController>().InjectViews(_cooldownView.get(), _swipeView.get());
}

void GameplayUIMediator::Start() { StartOptionBar().Forget(); }

Engine::Task<> GameplayUIMediator::StartOptionBar() {
    // OptionBarView::Start turns element bounds into world points, so it has to wait until the
    // elements have been laid out.
    co_await Engine::Frames(3);
    if (_optionBarView) _optionBarView->Start();
}

// Does nothing without a keyboard or before the perk view exists.
void GameplayUIMediator::Update() {
    auto& keyboard = Engine::Application::Current().GetKeyboard();
    if (!keyboard.Present() || !_perkView) return;
    if (keyboard.WasPressedThisFrame(SDL_SCANCODE_G)) _perkView->Show();
    if (keyboard.WasPressedThisFrame(SDL_SCANCODE_M)) _perkView->Hide();
    if (keyboard.WasPressedThisFrame(SDL_SCANCODE_N)) {
        // Rebuilt at each press. References that resolve to nothing are skipped: with three
        // entries and the second unresolved, the first and third are offered in that order.
        std::vector<SO::PerkAction*> list;
        for (auto& perk : perks)
            if (perk.Get()) list.push_back(perk.Get());
        _perkView->CreatePerks(list);
    }
}

// Runs its body once. The null checks cover views that were not created because Awake threw part
// way. Disposing does not free the views; the unique_ptr members do that when the component is
// destroyed.
void GameplayUIMediator::DisposeViews() {
    if (_disposed) return;
    _disposed = true;
    for (UIView* view : std::initializer_list<UIView*>{_perkView.get(), _winView.get(), _failView.get(),
                                                       _optionBarView.get(), _settingsView.get(), _swipeView.get(),
                                                       _sectionCompletedView.get(), _cooldownView.get()})
        if (view) view->Dispose();
}

void GameplayUIMediator::OnDestroy() { DisposeViews(); }

}  // namespace Gameplay::UI
