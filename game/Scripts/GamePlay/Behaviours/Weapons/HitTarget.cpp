/*
 * Finds what a collider can hurt and delivers the hit to it. The sided lookup filters the result
 * of the plain one, and SkillHit leaves a trace line before it applies the damage.
 */
#include "Scripts/GamePlay/Behaviours/Weapons/HitTarget.h"

#include "core/GameObject.h"
#include "physics/Collider2D.h"
#include "physics/Rigidbody2D.h"
#include "serialization/TraceLog.h"

namespace Gameplay::Behaviours {

Character::IDamageable* FindDamageable(Engine::Collider2D& collider) {
    if (auto* own = collider.gameObject().GetComponent<Character::IDamageable>()) return own;
    // The collider may sit on a different object from its body, so the body's object is tried
    // second.
    if (Engine::Rigidbody2D* body = collider.AttachedRigidbody())
        return body->gameObject().GetComponent<Character::IDamageable>();
    return nullptr;
}

Character::IDamageable* FindDamageable(Engine::Collider2D& collider, Character::CharacterType side) {
    Character::IDamageable* found = FindDamageable(collider);
    // Only the one damageable found is tested; the wrong side gives null and no further search.
    return found && found->CharacterType() == side ? found : nullptr;
}

void SkillHit(const Engine::GameObject& source, Character::IDamageable& target, float damage,
              const Engine::TemplateRef& floatingText) {
    if (Engine::TraceLog::Active()) {
        // The interface offers no object name, so a target that is no component is traced with an
        // empty one.
        const auto* component = dynamic_cast<const Engine::Component*>(&target);
        ENGINE_TRACE("skillHit", {{"source", source.Name()},
                                  {"target", component ? component->gameObject().Name() : std::string()},
                                  {"damage", damage}});
    }
    target.GetDamage(damage, floatingText);
}

}  // namespace Gameplay::Behaviours
