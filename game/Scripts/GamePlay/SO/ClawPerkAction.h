/*
 * Holds the target tool and the info text of a tool-change perk, and refuses at the content check
 * a target other than Claw or Tentacle.
 */
#pragma once
#include <string>

#include "Scripts/GamePlay/Controllers/ClawType.h"
#include "Scripts/GamePlay/SO/PerkAction.h"

namespace Gameplay::SO {

// The tool-change perk: switches the run to another grabbing tool.
class ClawPerkAction : public PerkAction {
public:
    // The default None fails CheckContent, so a record that leaves this field unset is refused at
    // load.
    Controllers::ClawType targetClawType = Controllers::ClawType::None;
    std::string infoText;

    void CheckContent(const RecordCheck& check) const override {
        check.Require(targetClawType == Controllers::ClawType::Claw || targetClawType == Controllers::ClawType::Tentacle,
                      "targetClawType", "a tool change must target Claw (1) or Tentacle (2)");
    }

    template <class V>
    void VisitFields(V& v) {
        v("targetClawType", targetClawType);
        v("infoText", infoText);
    }
};

}  // namespace Gameplay::SO
