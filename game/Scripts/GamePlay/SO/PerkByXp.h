#pragma once
#include "Scripts/GamePlay/SO/PerkGroupHolder.h"
#include "serialization/RecordRef.h"

namespace Gameplay::SO {

// One experience threshold of a level; the bar restarts from 0 after each offer.
struct PerkByXp {
    int needXp = 0;
    Engine::RecordRef<PerkGroupHolder> perkGroupHolder;

    template <class V>
    void VisitFields(V& v) {
        v("needXp", needXp);
        v("perkGroupHolder", perkGroupHolder);
    }
};

}  // namespace Gameplay::SO
