#pragma once
#include <memory>
#include <vector>

#include "Scripts/GamePlay/UI/IGameplayUIMediator.h"
#include "Scripts/GamePlay/UI/InGameScreenState.h"
#include "Scripts/GamePlay/UI/InGameView/PerkView.h"
#include "core/Component.h"
#include "di/Resolver.h"
#include "serialization/RecordRef.h"
#include "tasks/Task.h"

namespace Engine {
class ContainerBuilder;
}
namespace Engine::UI {
class UIDocument;
class VisualElement;
}  // namespace Engine::UI
namespace Quoril::DataSave {
class GameData;
}

namespace Gameplay::UI {

class UIView;
namespace InGameView {
class CooldownView;
class FailView;
class OptionBarView;
class SectionCompletedView;
class SettingsView;
class SwipeView;
class WinView;
}  // namespace InGameView

// The UI root of a level: beside the level's UI document it builds every in-game view from its
// named element, has the level's scope inject those that need services, and hands them to
// level play. The views live as long as the level scene; they are disposed when it ends.
class GameplayUIMediator : public Engine::Component, public Engine::IInjectable, public IGameplayUIMediator {
public:
    // The mediator and what its views share, as the level's scope registers them.
    static void Register(Engine::ContainerBuilder& builder);

    GameplayUIMediator();
    ~GameplayUIMediator() override;

    void Inject(Engine::IObjectResolver& resolver) override;
    void Awake() override;
    // Three frames after the level starts the option bar writes where the reward tokens fly.
    void Start() override;
    // Development keys, with a keyboard only: G shows the perk screen, M hides it, N offers the
    // development list.
    void Update() override;
    void OnDestroy() override;

    // Null before the mediator has woken (level code reads them when it uses them).
    InGameView::PerkView* PerkView() override { return _perkView.get(); }
    InGameView::WinView* WinView() const { return _winView.get(); }
    InGameView::FailView* FailView() const { return _failView.get(); }
    InGameView::OptionBarView* OptionBarView() const { return _optionBarView.get(); }
    InGameView::SettingsView* SettingsView() const { return _settingsView.get(); }
    InGameView::SwipeView* SwipeView() const { return _swipeView.get(); }
    InGameView::SectionCompletedView* SectionCompletedView() const { return _sectionCompletedView.get(); }
    InGameView::CooldownView* CooldownView() const { return _cooldownView.get(); }

    InGameScreenState& ScreenState() { return _screenState; }
    Engine::UI::VisualElement* RootElement() const { return _rootElement; }

    // Authored: a development list the N key offers, and the perk card template.
    std::vector<Engine::RecordRef<SO::PerkAction>> perks;
    InGameView::PerkViewData perkViewData;

    template <class V>
    void VisitFields(V& v) {
        v("perks", perks);
        v("perkViewData", perkViewData);
    }

private:
    void GetDependancyComponents();
    void Setup();
    void Config();
    Engine::UI::VisualElement* ViewRoot(const char* name) const;
    void DisposeViews();
    Engine::Task<> StartOptionBar();

    Engine::IObjectResolver* _objectResolver = nullptr;
    Quoril::DataSave::GameData* _gameData = nullptr;
    Engine::UI::UIDocument* _gameplayUIDocument = nullptr;
    Engine::UI::VisualElement* _rootElement = nullptr;
    InGameScreenState _screenState;

    std::unique_ptr<InGameView::PerkView> _perkView;
    std::unique_ptr<InGameView::WinView> _winView;
    std::unique_ptr<InGameView::FailView> _failView;
    std::unique_ptr<InGameView::OptionBarView> _optionBarView;
    std::unique_ptr<InGameView::SettingsView> _settingsView;
    std::unique_ptr<InGameView::SwipeView> _swipeView;
    std::unique_ptr<InGameView::SectionCompletedView> _sectionCompletedView;
    std::unique_ptr<InGameView::CooldownView> _cooldownView;
    bool _disposed = false;
};

}  // namespace Gameplay::UI
