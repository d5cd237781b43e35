#pragma once
#include <memory>
#include <vector>

#include "Scripts/GamePlay/UI/MainMenuView/CharacterUpgradeElement.h"
#include "Scripts/GamePlay/UI/UIView.h"
#include "core/Event.h"
#include "di/Resolver.h"
#include "tasks/Task.h"

namespace Engine::UI {
class Button;
}
namespace Gameplay::Controllers {
class CharacterVisualController;
}
namespace Gameplay::Models {
class PlayerRuntimeData;
class PlayerStaticData;
}  // namespace Gameplay::Models
namespace Gameplay::SO {
class Bindings;
}
namespace Quoril::DataSave {
class GameData;
}

namespace Gameplay::UI::MainMenuViews {

// The upgrade tab ("UpgradeScreen"): health, attack and defence bought with the saved coins,
// beside the hero. It also owns the stats between runs: at injection and after each purchase's
// save it writes them and copies them into the run's stats, where every level reads them.
//
// A purchase changes the coins and the level at once; the save that follows writes both in one
// snapshot, so a failed save never leaves the file with the coins spent and the level unbought.
class UpgradeView : public UIView, public Engine::IInjectable {
public:
    static constexpr const char* RedDotYoyoClass = "reddot-scale-yoyo";

    explicit UpgradeView(Engine::UI::VisualElement* root) : UIView(root, true) {}

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependency(SO::Bindings& bindings);
    void SetRuntimeData();
    void Start() override;
    void Show() override;
    void Hide() override;

    // The purchase behind a click on that element's button.
    void OnUpgradeClicked(CharacterUpgradeElement& element);

    const std::vector<std::unique_ptr<CharacterUpgradeElement>>& Elements() const { return _upgradeElements; }
    CharacterUpgradeElement& HealthElement() const { return *_healthElement; }
    CharacterUpgradeElement& AttackElement() const { return *_attackElement; }
    CharacterUpgradeElement& DefenseElement() const { return *_defenseElement; }
    Engine::UI::VisualElement* RedDot() const { return _redDot; }
    // The save and stat refresh of the latest purchase (done when none ran).
    const Engine::Task<void>& LastPurchase() const { return _lastPurchase; }

protected:
    void SetVisualElements() override;
    void RegisterButtonCallbacks() override;

private:
    void CheckRedDot();
    void ToggleRedDot();

    Quoril::DataSave::PlayerUpgradeData* _playerUpgradeData = nullptr;
    const SO::PlayerStaticUpgradeData* _playerStaticUpgradeData = nullptr;
    SO::Bindings* _bindings = nullptr;
    Engine::IObjectResolver* _resolver = nullptr;
    Engine::Handle<Controllers::CharacterVisualController> _characterVisualController;
    Quoril::DataSave::PlayerResourceData* _playerResourceData = nullptr;
    Quoril::DataSave::GameData* _gameData = nullptr;
    Models::PlayerRuntimeData* _runtimeData = nullptr;
    Models::PlayerStaticData* _playerStaticData = nullptr;
    Engine::UI::VisualElement* _redDot = nullptr;
    std::vector<std::unique_ptr<CharacterUpgradeElement>> _upgradeElements;
    CharacterUpgradeElement* _healthElement = nullptr;
    CharacterUpgradeElement* _attackElement = nullptr;
    CharacterUpgradeElement* _defenseElement = nullptr;
    Engine::UI::Button* _healthButton = nullptr;
    Engine::UI::Button* _attackButton = nullptr;
    Engine::UI::Button* _defenseButton = nullptr;
    bool _redDotLoopRegistered = false;
    Engine::Task<void> _lastPurchase;
};

}  // namespace Gameplay::UI::MainMenuViews
