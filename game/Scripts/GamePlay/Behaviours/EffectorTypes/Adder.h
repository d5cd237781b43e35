#pragma once
#include "Scripts/GamePlay/Behaviours/EffectorItem.h"

namespace Gameplay::Behaviours::EffectorTypes {

// Adds value copies of items picked at random from the hole's list, one copy per frame.
class Adder : public EffectorItem {
public:
    int value = 1;

    void Awake() override;
    Engine::Task<> Execute(std::vector<IEffectable*>& effectableItems, Engine::Vector3 spawnPosition) override;


    template <class V>
    void VisitFields(V& v) {
        EffectorItem::VisitFields(v);
        v("value", value);
    }
};

}  // namespace Gameplay::Behaviours::EffectorTypes
