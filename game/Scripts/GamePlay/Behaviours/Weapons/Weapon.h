/*
 * The common base of the weapons: an attack is split into start, strike and end hooks that do
 * nothing until a subclass overrides them. Initialize supplies the pool and target side those
 * overrides rely on.
 */
#pragma once
#include "Scripts/GamePlay/Character/CharacterType.h"
#include "Scripts/GamePlay/Character/IDamageable.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Object.h"

namespace Game::Reusable {
class ObjectPool;
}

namespace Gameplay::Behaviours {

// A character's weapon; the attack clip's events drive it through the character.
class Weapon : public Engine::Component {
public:
    Engine::Handle<Engine::GameObject> model;

    virtual void Initialize(Game::Reusable::ObjectPool* objectPool, Character::CharacterType characterType);
    virtual void OnAttackStart() {}
    virtual void OnAttack(Character::IDamageable* target, float damage) {
        (void)target;
        (void)damage;
    }
    virtual void OnAttackEnd() {}
    void SetVisiable(bool b);

    Character::CharacterType TargetType() const { return targetType; }

    template <class V>
    void VisitFields(V& v) {
        v("targetType", targetType);
        v("model", model);
    }

protected:
    // Borrowed, not owned; null until Initialize, so a user has to check it.
    Game::Reusable::ObjectPool* _objectPool = nullptr;
    // The side this weapon hurts, not its owner's; Initialize overwrites the authored value.
    Character::CharacterType targetType = Character::CharacterType::Enemy;
};

}  // namespace Gameplay::Behaviours
