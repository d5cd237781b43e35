#pragma once
#include <vector>

#include "Scripts/GamePlay/SO/PerkAction.h"
#include "serialization/Record.h"
#include "serialization/RecordRef.h"

namespace Gameplay::Models {
class PlayerRuntimeData;
}

namespace Gameplay::SO {

// The perks offered at one experience threshold.
class PerkGroupHolder : public Engine::Record {
public:
    std::vector<Engine::RecordRef<PerkAction>> PerkActions;

    // Up to count of the perks that suit these stats, in random order: each valid perk gets
    // one uniform draw, in list order, and the perks are stably sorted by it. A perk appears
    // once unless the list names it twice. Empty when none is valid.
    std::vector<PerkAction*> GetRandomPerks(Models::PlayerRuntimeData& runtimeData, int count) const;

    template <class V>
    void VisitFields(V& v) {
        v("PerkActions", PerkActions);
    }
};

}  // namespace Gameplay::SO
