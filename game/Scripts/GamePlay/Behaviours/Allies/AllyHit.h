#pragma once
#include "Scripts/GamePlay/Character/IDamageable.h"

namespace Engine {
class GameObject;
}

namespace Gameplay::Behaviours {

// Writes one trace line for a hit an ally (or something it fired) dealt.
void TraceAllyHit(const Engine::GameObject& source, Character::IDamageable& target, float damage);

}  // namespace Gameplay::Behaviours
