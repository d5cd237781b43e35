/*
 * Describes a batch of new items on the card and asks the perk controller to create it.
 */
#include "Scripts/GamePlay/SO/PerkAction/PoolItemAddActions/AddItemPerkAction.h"

#include "Scripts/GamePlay/Controllers/PerkController.h"
#include "Scripts/GamePlay/SO/PerkAction/PerkTexts.h"
#include "Scripts/Utils/NumberFormat.h"

namespace Gameplay::SO {

std::string AddItemPerkAction::PerkInfo() {
    return PerkTexts::Format(infoText, {PerkTexts::Green("+" + Utils::NumberFormat::ToString(itemCountToAdd))});
}

// The task returned is the controller's own, so it finishes when the item creation does.
Engine::Task<> AddItemPerkAction::Execute(Controllers::PerkController& perkController) {
    return perkController.CreateItem(itemTypeToAdd, itemCountToAdd, level);
}

void AddItemPerkAction::CheckContent(const RecordCheck& check) const {
    PerkAction::CheckContent(check);
    // The defaults for kind and count both fail these checks, so a record must set them; the
    // default level 0 passes.
    check.Require(itemTypeToAdd != Behaviours::ItemType::none, "itemTypeToAdd", "names no item kind");
    check.Require(itemCountToAdd >= 1, "itemCountToAdd", "must be at least 1");
    check.Require(level >= 0, "level", "must not be negative");
}

}  // namespace Gameplay::SO
