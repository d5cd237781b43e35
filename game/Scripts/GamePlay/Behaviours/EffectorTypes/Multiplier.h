#pragma once
#include "Scripts/GamePlay/Behaviours/EffectorItem.h"

namespace Gameplay::Behaviours::EffectorTypes {

// Makes every item of the hole's list value times as many: value - 1 copies of each, in list
// order, one copy per frame.
class Multiplier : public EffectorItem {
public:
    int value = 2;

    void Awake() override;
    Engine::Task<> Execute(std::vector<IEffectable*>& effectableItems, Engine::Vector3 spawnPosition) override;


    template <class V>
    void VisitFields(V& v) {
        EffectorItem::VisitFields(v);
        v("value", value);
    }
};

}  // namespace Gameplay::Behaviours::EffectorTypes
