#include "Scripts/GamePlay/SO/ItemAction.h"

#include "serialization/RecordRegistry.h"

namespace Gameplay::SO {

// The plain action: items whose own action is still to come carry it, and it completes at once.
ENGINE_REGISTER_RECORD(ItemAction, "ItemAction");

}  // namespace Gameplay::SO
