#pragma once
#include <cstdint>

#include "Scripts/GamePlay/Character/CharacterType.h"
#include "core/Component.h"
#include "core/Math.h"
#include "serialization/TemplateRef.h"
#include "tasks/Task.h"

namespace Gameplay::Behaviours {

// What the pooled skill objects that hurt by area share: the side and layers they hit, their own
// damage and radius, and a deactivation timer that belongs to one use. A pooled object is taken
// again after it went back, and a timer left over from an earlier use (the octopus's 4 s one
// outlives a strike) must not end the new use, so each timer carries the use it was set in.
class AreaSkillBehaviour : public Engine::Component {
public:
    Character::CharacterType targetCharacterType = Character::CharacterType::Enemy;
    uint32_t targetLayer = 0;
    float damage = 1.f;
    float radius = 1.f;

    void OnEnable() override;
    void OnDisable() override;

    // Fire-and-forget: waitTime s of scaled game time later the whole object deactivates, unless
    // it was deactivated and taken again meanwhile.
    void SetDisableSelf(float waitTime);
    // Every collider in targetLayer overlapping the circle around center: each one that belongs
    // to a damageable of targetCharacterType takes damage once (in query order).
    int HitCircle(Engine::Vector2 center, const Engine::TemplateRef& floatingText);

    uint32_t Use() const { return _use; }

    template <class V>
    void VisitFields(V& v) {
        v("targetCharacterType", targetCharacterType);
        v("targetLayer", targetLayer);
        v("damage", damage);
        v("radius", radius);
    }

private:
    Engine::Task<> DisableLater(float waitTime, uint32_t use);
    uint32_t _use = 0;
};

}  // namespace Gameplay::Behaviours
