#pragma once
#include <vector>

#include "Scripts/GamePlay/SO/EnemyPrefabsByType.h"
#include "Scripts/GamePlay/SO/ItemHolderByType.h"
#include "Scripts/GamePlay/SO/RecordCheck.h"
#include "serialization/Record.h"

namespace Gameplay::SO {

// The catalogue of enemy and item templates.
class ItemHolder : public Engine::Record {
public:
    std::vector<EnemyPrefabsByType> EnemyPrefabs;
    std::vector<ItemHolderByType> ItemHolderByTypes;

    // The template of the first entry for the kind; null when there is none.
    const Engine::TemplateRef* GetEnemyPrefab(EnemyWaveType enemyType) const;
    // The template of the kind at that level; null when the kind or the level is missing.
    const Engine::TemplateRef* GetItemPrefab(Behaviours::ItemType itemType, int level) const;
    // True when no higher level of the kind exists (or the kind has no entry at all).
    bool IsLevelMax(Behaviours::ItemType itemType, int currentLevel) const;

    // Each kind's levels run from 0 without gaps, and every entry names a template.
    void CheckContent(const RecordCheck& check) const;

    template <class V>
    void VisitFields(V& v) {
        v("EnemyPrefabs", EnemyPrefabs);
        v("ItemHolderByTypes", ItemHolderByTypes);
    }

private:
    const ItemHolderByType* Find(Behaviours::ItemType itemType) const;
};

}  // namespace Gameplay::SO
