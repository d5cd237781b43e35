/*
 * Registers the record of clip names so content can refer to it.
 */
#include "Scripts/GamePlay/Character/EnemyAnimHolder.h"

#include "serialization/RecordRegistry.h"

namespace Gameplay::SO {

ENGINE_REGISTER_RECORD(EnemyAnimHolder, "EnemyAnimHolder");

}  // namespace Gameplay::SO
