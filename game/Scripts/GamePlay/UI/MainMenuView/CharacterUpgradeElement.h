#pragma once
#include "Quoril/DataSave/UpgradeType.h"
#include "Scripts/GamePlay/SO/StaticUpgradeInfo.h"
#include "di/Resolver.h"

namespace Engine::UI {
class Label;
class VisualElement;
}  // namespace Engine::UI
namespace Gameplay::SO {
class PlayerStaticUpgradeData;
}
namespace Quoril::DataSave {
class PlayerResourceData;
class PlayerUpgradeData;
struct UpgradeInfo;
}  // namespace Quoril::DataSave
namespace Quoril::UIParticle {
class UIParticleVisualElement;
}

namespace Gameplay::UI::MainMenuViews {

// One upgrade button of the upgrade screen: the next level, the value it gives and its price,
// clickable only while that level exists and the coins cover it.
class CharacterUpgradeElement {
public:
    static constexpr const char* _activeClassName = "upgrade__button--active";
    static constexpr const char* _deactiveClassName = "upgrade__button--deactive";

    // Throws std::invalid_argument when the button lacks one of its three labels.
    CharacterUpgradeElement(Engine::UI::VisualElement* root, Quoril::DataSave::UpgradeType upgradeType);

    void InjectDependency(const SO::PlayerStaticUpgradeData& staticData, Quoril::DataSave::PlayerUpgradeData& upgradeData,
                          Quoril::DataSave::PlayerResourceData& playerResourceData,
                          Engine::IObjectResolver& objectResolver);
    void SetupByData();
    // Spends the next level's price and takes that level; the caller checked IsUpgradeable.
    void OnUpgraded();
    void Activate();
    void Deactivate();
    // Fire-and-forget: the button's burst shows for a second.
    void PlayParticle();

    bool IsUpgradeable() const;
    // The level bought so far, as the save holds it.
    int SavedLevel() const;

    Quoril::DataSave::UpgradeType Type() const { return _upgradeType; }
    Engine::UI::VisualElement* Root() const { return _root; }
    Engine::UI::Label* LevelLabel() const { return _levelLabel; }
    Engine::UI::Label* ValueLabel() const { return _valueLabel; }
    Engine::UI::Label* PriceLabel() const { return _priceLabel; }
    Engine::UI::Label* CurrentValueLabel() const { return _currentValueLabel; }
    Quoril::UIParticle::UIParticleVisualElement* Particle() const { return _particleVisualElement; }

private:
    // The value now beside the next one; the document may leave it out.
    void ShowCurrentValue(bool shown, int level);

    Engine::UI::VisualElement* _root = nullptr;
    Quoril::DataSave::UpgradeType _upgradeType;
    Quoril::UIParticle::UIParticleVisualElement* _particleVisualElement = nullptr;
    Engine::UI::Label* _levelLabel = nullptr;
    Engine::UI::Label* _valueLabel = nullptr;
    Engine::UI::Label* _priceLabel = nullptr;
    Engine::UI::Label* _currentValueLabel = nullptr;
    Engine::UI::VisualElement* _currentValueGroup = nullptr;
    SO::StaticUpgradeInfo _staticUpgradeInfo;
    Quoril::DataSave::UpgradeInfo* _upgradeInfo = nullptr;
    Quoril::DataSave::PlayerResourceData* _playerResourceData = nullptr;
};

}  // namespace Gameplay::UI::MainMenuViews
