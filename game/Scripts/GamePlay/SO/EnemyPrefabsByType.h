/*
 * Pairs one enemy kind with its template; a pair whose key is left unset keeps Lvl1_Enemy_1 (0).
 */
#pragma once
#include "Scripts/GamePlay/SO/EnemyWaveType.h"
#include "serialization/TemplateRef.h"

namespace Gameplay::SO {

struct EnemyPrefabsByType {
    EnemyWaveType enemyType = EnemyWaveType::Lvl1_Enemy_1;
    Engine::TemplateRef prefab;

    template <class V>
    void VisitFields(V& v) {
        v("enemyType", enemyType);
        v("prefab", prefab);
    }
};

}  // namespace Gameplay::SO
