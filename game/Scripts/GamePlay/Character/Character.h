#pragma once
#include <memory>

#include "Scripts/GamePlay/Behaviours/Weapons/Weapon.h"
#include "Scripts/GamePlay/Character/AnimationSystem.h"
#include "Scripts/GamePlay/Character/CharacterType.h"
#include "Scripts/GamePlay/Character/HealthBarController.h"
#include "Scripts/GamePlay/Character/ShineEffect.h"
#include "Scripts/GamePlay/SO/FloatingTextHolder.h"
#include "animation/Animator.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "di/Resolver.h"
#include "serialization/RecordRef.h"
#include "serialization/TemplateRef.h"
#include "tasks/Task.h"

namespace Game::Reusable {
class ObjectPool;
}

namespace Gameplay::Character {

// What the player and the enemies share: the model, its clips, the health bar, the weapon, and
// the feedback every hit gets (a short grey flash with a shake, and a floating "-damage" text).
// Health and death are each character's own.
class Character : public Engine::Component, public Engine::IInjectable {
public:
    Engine::Handle<Engine::GameObject> model;
    Engine::RecordRef<SO::FloatingTextHolder> floatingTextHolder;
    Engine::Handle<Engine::GameObject> damagePoint;
    Engine::Handle<HealthBarController> healthBarController;
    Engine::Handle<Engine::Animator> animator;
    Engine::Handle<Behaviours::Weapon> weapon;

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependencies(Game::Reusable::ObjectPool& objectPool);

    virtual ::Gameplay::Character::CharacterType CharacterType() const { return _characterType; }
    void SetCharacterType(::Gameplay::Character::CharacterType type) { _characterType = type; }
    bool IsDeath() const { return _isDeath; }

    HealthBarController* GetHealthBarController() const { return healthBarController.Get(); }
    AnimationSystem* GetAnimationSystem() const { return _animationSystem.get(); }
    ShineEffect* GetShineEffect() const { return _shineEffect.get(); }
    Game::Reusable::ObjectPool* GetObjectPool() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // The hit feedback, started and not awaited: the flash always, the text unless damage is 0.
    virtual void GetDamage(float damage, const Engine::TemplateRef& floatingText);

    template <class V>
    void VisitFields(V& v) {
        v("model", model);
        v("floatingTextHolder", floatingTextHolder);
        v("damagePoint", damagePoint);
        v("healthBarController", healthBarController);
        v("animator", animator);
        v("weapon", weapon);
    }

    // Sideways offset of the index-th of several floating numbers shown close together: they fan
    // out from the damage point (centre, right, left, further right, further left, again).
    static float FanOffset(int index);
    // Seconds after the last number from which the next one starts the fan again at the centre.
    static constexpr double kFanResetSeconds = 0.6;

protected:
    Engine::Vector3 DamagePointPosition() const;
    // Where the next floating number starts: the damage point, moved along the fan.
    Engine::Vector3 NextNumberPosition();
    // The level's pool this character takes its texts and shots from; throws when it is gone.
    Game::Reusable::ObjectPool* Pool();

    std::unique_ptr<AnimationSystem> _animationSystem;
    Engine::Handle<Game::Reusable::ObjectPool> _objectPool;
    ::Gameplay::Character::CharacterType _characterType = ::Gameplay::Character::CharacterType::Player;
    bool _isDeath = false;
    std::unique_ptr<ShineEffect> _shineEffect;

private:
    int _fanIndex = 0;
    double _lastNumberTime = -1e9;
    Engine::Task<> DamageFeedback(float damage, Engine::TemplateRef floatingText);
};

}  // namespace Gameplay::Character
