#include "Scripts/GamePlay/Behaviours/Weapons/SnakeKnife.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(SnakeKnife, "SnakeKnife");

}  // namespace Gameplay::Behaviours
