#pragma once
#include <string>

#include "Scripts/GamePlay/SO/RecordCheck.h"
#include "serialization/Record.h"

namespace Gameplay::Models {
class PlayerRuntimeData;
}

namespace Gameplay::SO {

// One perk the perk screen may offer. The kinds of perk derive from it.
class PerkAction : public Engine::Record {
public:
    // The card text.
    virtual std::string PerkInfo() { return _perkInfo; }
    virtual void Initialize(Models::PlayerRuntimeData& playerRuntimeData) { _playerRuntimeData = &playerRuntimeData; }
    virtual bool IsValid(Models::PlayerRuntimeData& playerRuntimeData) {
        (void)playerRuntimeData;
        return true;
    }
    // Checks the authored fields when the content loads.
    virtual void CheckContent(const RecordCheck& check) const { (void)check; }

    template <class V>
    void VisitFields(V& v) {
        (void)v;
    }

protected:
    std::string _perkInfo;
    Models::PlayerRuntimeData* _playerRuntimeData = nullptr;
};

}  // namespace Gameplay::SO
