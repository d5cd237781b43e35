#pragma once
#include "Scripts/GamePlay/SO/ItemAction.h"
#include "serialization/FieldRange.h"
#include "serialization/TemplateRef.h"

namespace Gameplay::SO::ItemActions::SkillActions {

// Puts a lobster in the player's hand for its whole life, with the basic attack stopped; the
// player's next action waits until the lobster is put away.
class LobsterAction : public ItemAction {
public:
    float lifetime = 4.f;
    float damage = 2.f;
    float timeRate = 0.5f;
    Engine::TemplateRef lobsterPrefab;

    void SetResolver(Engine::IObjectResolver* resolver) override { _resolver = resolver; }
    void CheckContent(const RecordCheck& check) const override;
    Engine::Task<> ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) override;

    template <class V>
    void VisitFields(V& v) {
        v("lifetime", lifetime, Engine::FieldRange{0, 1e4});
        v("damage", damage, Engine::FieldRange{0, 1e6});
        v("timeRate", timeRate, Engine::FieldRange{0.01, 1e4});
        v("lobsterPrefab", lobsterPrefab);
    }

private:
    Engine::IObjectResolver* _resolver = nullptr;
};

}  // namespace Gameplay::SO::ItemActions::SkillActions
