#pragma once
#include "Scripts/GamePlay/SO/ItemAction.h"
#include "serialization/TemplateRef.h"

namespace Gameplay::SO::ItemActions::SkillActions {

// A lightning strike lands on the target at once; nothing is held and no clip plays.
class LightningAction : public ItemAction {
public:
    float actionDuration = 0.f;
    Engine::TemplateRef lightningParticle;

    Engine::Task<> ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) override;
    void CheckContent(const RecordCheck& check) const override;

    template <class V>
    void VisitFields(V& v) {
        v("actionDuration", actionDuration);
        v("lightningParticle", lightningParticle);
    }
};

}  // namespace Gameplay::SO::ItemActions::SkillActions
