#pragma once
#include "Scripts/GamePlay/SO/ItemAction.h"
#include "serialization/FieldRange.h"
#include "serialization/TemplateRef.h"

namespace Gameplay::SO::ItemActions::SkillActions {

// Places an elephant tank on the player's first free tank slot once the player has a target;
// the run ends as soon as the tank stands, and with every slot taken it does nothing.
class ElephantAction : public ItemAction {
public:
    float lifetime = 4.f;
    float damage = 2.f;
    float timeRate = 0.5f;
    float speed = 4.f;
    Engine::TemplateRef tankPrefab;

    void SetResolver(Engine::IObjectResolver* resolver) override { _resolver = resolver; }
    void CheckContent(const RecordCheck& check) const override;
    Engine::Task<> ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) override;

    template <class V>
    void VisitFields(V& v) {
        v("lifetime", lifetime, Engine::FieldRange{0, 1e4});
        v("damage", damage, Engine::FieldRange{0, 1e6});
        v("timeRate", timeRate, Engine::FieldRange{0.01, 1e4});
        v("speed", speed, Engine::FieldRange{0.01, 1e4});
        v("tankPrefab", tankPrefab);
    }

private:
    Engine::IObjectResolver* _resolver = nullptr;
};

}  // namespace Gameplay::SO::ItemActions::SkillActions
