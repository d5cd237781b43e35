/*
 * Drives one upgrade button from three sources: the static level table, the saved level and the
 * player's coins. The constructor finds the elements and writes placeholders, InjectDependency
 * connects the data, and SetupByData turns it into texts and an active or inactive state.
 * OnUpgraded changes coins and level but not the labels, so SetupByData has to run again
 * afterwards. The button's picking mode doubles as the record of whether it can be bought.
 */
#include "Scripts/GamePlay/UI/MainMenuView/CharacterUpgradeElement.h"

#include <memory>

#include "Quoril/DataSave/PlayerResourceData.h"
#include "Quoril/DataSave/PlayerUpgradeData.h"
#include "Quoril/UIParticle/UIParticleVisualElement.h"
#include "Scripts/GamePlay/SO/PlayerStaticUpgradeData.h"
#include "Scripts/GamePlay/UI/UIView.h"
#include "Scripts/Utils/NumberFormat.h"
#include "Scripts/Utils/TextFormat.h"
#include "Scripts/Utils/VistelExtentions.h"
#include "tasks/Awaitables.h"
#include "tasks/Task.h"
#include "ui/InlineStyle.h"
#include "ui/Label.h"

namespace Gameplay::UI::MainMenuViews {

using Engine::UI::Display;
using Engine::UI::Label;
using Engine::UI::PickingMode;
using Engine::UI::VisualElement;

namespace {

Label* RequireLabel(VisualElement& button, const char* name) {
    Label* label = button.Q<Label>(name);
    if (!label) ThrowMissingElement(button, name);
    return label;
}

// Holds the element weakly and locks it again after each wait, so the burst does not keep a closed
// screen's element alive and stops quietly once the element is gone.
Engine::Task<> ShowParticleForASecond(std::weak_ptr<VisualElement> element) {
    // A burst shown again restarts: the element must leave the display for a frame first.
    if (auto e = element.lock()) e->Style().SetDisplay(Display::None);
    co_await Engine::EndOfFrame();
    if (auto e = element.lock()) e->Style().SetDisplay(Display::Flex);
    else co_return;
    co_await Engine::Delay(1.0);
    if (auto e = element.lock()) e->Style().SetDisplay(Display::None);
}

}  // namespace

CharacterUpgradeElement::CharacterUpgradeElement(VisualElement* root, Quoril::DataSave::UpgradeType upgradeType)
    : _root(root), _upgradeType(upgradeType) {
    if (!_root) throw std::invalid_argument("CharacterUpgradeElement: no upgrade button");
    // The burst is searched for from the parent, so it may sit beside the button and not inside
    // it. It is optional: without one, PlayParticle does nothing.
    if (VisualElement* parent = _root->Parent())
        _particleVisualElement = parent->Q<Quoril::UIParticle::UIParticleVisualElement>();
    _levelLabel = RequireLabel(*_root, "LevelLabel");
    _valueLabel = RequireLabel(*_root, "UpgradeValue");
    _priceLabel = RequireLabel(*_root, "pricelabel");
    // Unlike the three labels above, these two may be null; ShowCurrentValue checks each on its
    // own.
    _currentValueLabel = _root->Q<Label>("CurrentValue");
    _currentValueGroup = _root->Q("UpgradeNow");
    _levelLabel->SetText("Lvl.0");
    _valueLabel->SetText("0");
    _priceLabel->SetText("0");
    Utils::VistelExtentions::RemoveClasses(_root, {_activeClassName, _deactiveClassName});
}

void CharacterUpgradeElement::InjectDependency(const SO::PlayerStaticUpgradeData& staticData,
                                               Quoril::DataSave::PlayerUpgradeData& upgradeData,
                                               Quoril::DataSave::PlayerResourceData& playerResourceData,
                                               Engine::IObjectResolver& objectResolver) {
    _staticUpgradeInfo = staticData.GetStaticUpgradeInfo(_upgradeType);
    // Points into the save data, so the level written by OnUpgraded lands there directly.
    _upgradeInfo = &upgradeData.GetUpgradeInfo(_upgradeType);
    _playerResourceData = &playerResourceData;
    if (_particleVisualElement) objectResolver.Inject(*_particleVisualElement);
    SetupByData();
}

int CharacterUpgradeElement::SavedLevel() const { return _upgradeInfo ? _upgradeInfo->UpgradeLevel : 0; }

// The level is read only when shown is true; the top-level case passes false and just hides the
// group.
void CharacterUpgradeElement::ShowCurrentValue(bool shown, int level) {
    if (_currentValueLabel && shown)
        _currentValueLabel->SetText(Utils::NumberFormat::ToString(_staticUpgradeInfo.GetDetail(level).Value, "F1"));
    if (_currentValueGroup) _currentValueGroup->Style().SetDisplay(shown ? Display::Flex : Display::None);
}

void CharacterUpgradeElement::SetupByData() {
    const int level = SavedLevel();
    // A saved level at or past the table's last row is the top: nothing is read past the table.
    if (_staticUpgradeInfo.IsMaxLvl(level + 1)) {
        _levelLabel->SetText("Max");
        _valueLabel->SetText(Utils::NumberFormat::ToString(_staticUpgradeInfo.GetDetail(level).Value));
        _priceLabel->SetText("Max");
        ShowCurrentValue(false, level);
        Deactivate();
        return;
    }
    // The button advertises the level after the saved one. With saved level 2 it shows "Lvl.3"
    // with the value and price of row 3, while the current value comes from row 2.
    const SO::UpgradeDetail next = _staticUpgradeInfo.GetDetail(level + 1);
    _levelLabel->SetText(Utils::TextFormat::Format("Lvl.{0}", {Utils::NumberFormat::ToString(level + 1)}));
    _valueLabel->SetText(Utils::NumberFormat::ToString(next.Value, "F1"));
    _priceLabel->SetText(Utils::NumberFormat::ToString(next.Price, "F0"));
    ShowCurrentValue(true, level);
    // Activated first and then taken back if the coins fall short. A price equal to the coins
    // stays buyable: at price 100, 100 coins leave it active and 99 deactivate it.
    Activate();
    if (_playerResourceData && next.Price > _playerResourceData->CoinCount) Deactivate();
}

void CharacterUpgradeElement::OnUpgraded() {
    if (!_upgradeInfo || !_playerResourceData) return;
    PlayParticle();
    const int level = SavedLevel();
    // The price is read with the old level, before the level is raised: from level 2 the player
    // pays for row 3 and then holds level 3. Neither the coins nor the table's end is checked
    // here, which is why IsUpgradeable must be true beforehand.
    _playerResourceData->CoinCount -= _staticUpgradeInfo.GetDetail(level + 1).Price;
    _upgradeInfo->UpgradeLevel = level + 1;
}

void CharacterUpgradeElement::Activate() {
    Utils::VistelExtentions::ChangeClasses(_root, _activeClassName, _deactiveClassName);
    _root->SetPickingMode(PickingMode::Position);
    _root->SetEnabled(true);
}

void CharacterUpgradeElement::Deactivate() {
    Utils::VistelExtentions::ChangeClasses(_root, _deactiveClassName, _activeClassName);
    // Only picking is switched off; the element stays enabled, and its look comes from the class.
    // IsUpgradeable reads this mode, so changing it elsewhere changes that answer.
    _root->SetPickingMode(PickingMode::Ignore);
}

bool CharacterUpgradeElement::IsUpgradeable() const { return _root->GetPickingMode() == PickingMode::Position; }

void CharacterUpgradeElement::PlayParticle() {
    if (!_particleVisualElement) return;
    ShowParticleForASecond(_particleVisualElement->weak_from_this()).Forget();
}

}  // namespace Gameplay::UI::MainMenuViews
