#pragma once
#include <string>

#include "Scripts/GamePlay/SO/PerkViewInfo.h"
#include "Scripts/GamePlay/SO/RecordCheck.h"
#include "serialization/Record.h"
#include "serialization/RecordRef.h"
#include "tasks/Task.h"

namespace Gameplay::Models {
class PlayerRuntimeData;
}
namespace Gameplay::Controllers {
class PerkController;
}

namespace Gameplay::SO {

// One perk the perk screen may offer. The kinds of perk derive from it. Records are shared for
// the whole run; a perk keeps only the run's stats given to Initialize.
class PerkAction : public Engine::Record {
public:
    Engine::RecordRef<SO::PerkViewInfo> PerkViewInfo;

    // The card text, from the stats given to Initialize last: what they are now and what the
    // perk would make of them.
    virtual std::string PerkInfo() { return _perkInfo; }
    virtual void Initialize(Models::PlayerRuntimeData& playerRuntimeData) { _playerRuntimeData = &playerRuntimeData; }
    // Run by the perk controller once the perk screen has closed. Needs Initialize first.
    virtual Engine::Task<> Execute(Controllers::PerkController& perkController) {
        (void)perkController;
        return Engine::Task<>::Completed();
    }
    // Whether the perk suits these stats; only the perk draw asks.
    virtual bool IsValid(Models::PlayerRuntimeData& playerRuntimeData) {
        (void)playerRuntimeData;
        return true;
    }
    // Checks the authored fields when the content loads.
    virtual void CheckContent(const RecordCheck& check) const {
        check.Require(PerkViewInfo.Get() != nullptr, "PerkViewInfo", "names no card look");
    }

    template <class V>
    void VisitFields(V& v) {
        v("PerkViewInfo", PerkViewInfo);
    }

protected:
    // The stats given to Initialize; throws std::logic_error before that.
    Models::PlayerRuntimeData& RuntimeData() const;

    std::string _perkInfo;
    Models::PlayerRuntimeData* _playerRuntimeData = nullptr;
};

}  // namespace Gameplay::SO
