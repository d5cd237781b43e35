#pragma once
#include "Scripts/GamePlay/SO/ItemAction.h"
#include "serialization/TemplateRef.h"

namespace Gameplay::SO::ItemActions::SkillActions {

// An object hops from the player onto the target; nothing is held and no clip plays. Its
// projectile component does the hitting, and it goes back to the pool where it lands.
class JumpProjectileAction : public ItemAction {
public:
    float actionDuration = 0.f;
    Engine::TemplateRef prefab;
    // Seconds of flight per unit of horizontal distance.
    float jumpDuration = 0.5f;

    Engine::Task<> ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) override;
    void CheckContent(const RecordCheck& check) const override;

    template <class V>
    void VisitFields(V& v) {
        v("actionDuration", actionDuration);
        v("prefab", prefab);
        v("jumpDuration", jumpDuration);
    }
};

}  // namespace Gameplay::SO::ItemActions::SkillActions
