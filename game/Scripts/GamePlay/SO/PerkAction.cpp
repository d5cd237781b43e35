/*
 * Hands derived perks the stats stored by Initialize, as a reference that cannot be null.
 */
#include "Scripts/GamePlay/SO/PerkAction.h"

#include <stdexcept>

namespace Gameplay::SO {

Models::PlayerRuntimeData& PerkAction::RuntimeData() const {
    if (!_playerRuntimeData) throw std::logic_error("perk '" + Id() + "' was used before Initialize");
    return *_playerRuntimeData;
}

}  // namespace Gameplay::SO
