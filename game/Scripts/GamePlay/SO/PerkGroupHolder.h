#pragma once
#include <vector>

#include "Scripts/GamePlay/SO/PerkAction.h"
#include "serialization/Record.h"
#include "serialization/RecordRef.h"

namespace Gameplay::SO {

// The perks offered at one experience threshold.
class PerkGroupHolder : public Engine::Record {
public:
    std::vector<Engine::RecordRef<PerkAction>> PerkActions;

    template <class V>
    void VisitFields(V& v) {
        v("PerkActions", PerkActions);
    }
};

}  // namespace Gameplay::SO
