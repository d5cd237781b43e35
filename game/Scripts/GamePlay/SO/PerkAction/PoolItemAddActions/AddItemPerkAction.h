#pragma once
#include <string>

#include "Scripts/GamePlay/Behaviours/ItemType.h"
#include "Scripts/GamePlay/SO/PerkAction.h"

namespace Gameplay::SO {

// Drops new items of one kind and level into the item area. Always offered.
class AddItemPerkAction : public PerkAction {
public:
    Behaviours::ItemType itemTypeToAdd = Behaviours::ItemType::none;
    int itemCountToAdd = 0;
    std::string infoText;
    // 0-based, as in the item catalogue.
    int level = 0;

    // {0}: the count, "+3", in green.
    std::string PerkInfo() override;
    Engine::Task<> Execute(Controllers::PerkController& perkController) override;
    void CheckContent(const RecordCheck& check) const override;

    template <class V>
    void VisitFields(V& v) {
        PerkAction::VisitFields(v);
        v("itemTypeToAdd", itemTypeToAdd);
        v("itemCountToAdd", itemCountToAdd);
        v("infoText", infoText);
        v("level", level);
    }
};

}  // namespace Gameplay::SO
