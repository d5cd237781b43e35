#pragma once
#include <string>

#include "Scripts/GamePlay/SO/ItemActions/SkillActions/HeldSkillAction.h"
#include "core/Math.h"
#include "core/Object.h"
#include "serialization/FieldRange.h"
#include "serialization/TemplateRef.h"

namespace Gameplay::Behaviours {
class SnakeBehaviour;
}

namespace Gameplay::SO::ItemActions::SkillActions {

// The player holds a snake and throws it onto the target with its clip; the snake fights where
// it lands. The release comes from the clip's skill event and unsubscribes itself.
class SnakeAction : public HeldSkillAction {
public:
    std::string animationClip;
    float lifeTime = 2.f;
    float damage = 2.f;
    float timeRate = 0.5f;
    float speed = 4.f;
    Engine::TemplateRef snakePrefab;
    float actionTime = 0.5f;

    void SetResolver(Engine::IObjectResolver* resolver) override { _resolver = resolver; }
    void CheckContent(const RecordCheck& check) const override;
    Engine::Task<> ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) override;
    void OnExecute() override;

    template <class V>
    void VisitFields(V& v) {
        v("animationClip", animationClip);
        v("lifeTime", lifeTime, Engine::FieldRange{0, 1e4});
        v("damage", damage, Engine::FieldRange{0, 1e6});
        v("timeRate", timeRate, Engine::FieldRange{0.01, 1e4});
        v("speed", speed, Engine::FieldRange{0.01, 1e4});
        v("snakePrefab", snakePrefab);
        v("actionTime", actionTime, Engine::FieldRange{0, 1e4});
    }

private:
    Engine::IObjectResolver* _resolver = nullptr;
    // The snake of the run that is holding it, until its release.
    Engine::Handle<Behaviours::SnakeBehaviour> _snakeBehaviour;
    Engine::Vector3 _targetPosition;
};

}  // namespace Gameplay::SO::ItemActions::SkillActions
