/*
 * Turns an ally's hit into a skillHit trace record, and does nothing while tracing is off.
 */
#include "Scripts/GamePlay/Behaviours/Allies/AllyHit.h"

#include <string>

#include "core/Component.h"
#include "core/GameObject.h"
#include "serialization/TraceLog.h"

namespace Gameplay::Behaviours {

void TraceAllyHit(const Engine::GameObject& source, Character::IDamageable& target, float damage) {
    if (!Engine::TraceLog::Active()) return;
    std::string targetName;
    // The name comes from the owning object, so a target that is not a component is traced with an
    // empty one.
    if (auto* component = dynamic_cast<Engine::Component*>(&target)) targetName = component->gameObject().Name();
    ENGINE_TRACE("skillHit", {{"source", source.Name()}, {"target", targetName}, {"damage", damage}});
}

}  // namespace Gameplay::Behaviours
