/*
 * Stores the pool and the side to hurt for the derived weapons, and switches the weapon's model on
 * or off if it has one.
 */
#include "Scripts/GamePlay/Behaviours/Weapons/Weapon.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(Weapon, "Weapon");

void Weapon::Initialize(Game::Reusable::ObjectPool* objectPool, Character::CharacterType characterType) {
    _objectPool = objectPool;
    targetType = characterType;
}

void Weapon::SetVisiable(bool b) {
    if (Engine::GameObject* m = model.Get()) m->SetActive(b);
}

}  // namespace Gameplay::Behaviours
