#pragma once
#include <vector>

#include "Scripts/GamePlay/Behaviours/MergableItem.h"
#include "core/Transform.h"

namespace Gameplay::Behaviours {

// An item the hole runs instead of letting it fall to the player: it copies the items beside it.
// Two equal effectors merge like any other items.
class EffectorItem : public MergableItem {
public:
    // The effector's label ("+2", "x3").
    Engine::Handle<Engine::TextRenderer> text;

    void Awake() override;

    // Runs on the hole's list of items (the list itself: it may change between copies) and puts
    // the copies at spawnPosition. The base only goes back to the pool.
    virtual Engine::Task<> Execute(std::vector<IEffectable*>& effectableItems, Engine::Vector3 spawnPosition);
    // In the hole: discrete collision from now on, since it only settles among the items there.
    void PlaceHole(Engine::Transform* spawnPoint);


    template <class V>
    void VisitFields(V& v) {
        MergableItem::VisitFields(v);
        v("text", text);
    }

protected:
    void WriteLabel(const std::string& label);
};

}  // namespace Gameplay::Behaviours
