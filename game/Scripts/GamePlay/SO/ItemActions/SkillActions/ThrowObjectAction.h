#pragma once
#include <string>

#include "Scripts/GamePlay/Behaviours/DamageBehaviours/ProjectTileIBase.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/HeldSkillAction.h"
#include "core/GameObject.h"
#include "serialization/TemplateRef.h"

namespace Gameplay::SO::ItemActions::SkillActions {

// The player holds an object and throws it on its clip's release in a spinning hop at its
// target; the object's projectile component does the hitting. Each run keeps its own object,
// target and distance, so a run that ends before its release leaves nothing for the next one.
class ThrowObjectAction : public HeldSkillAction {
public:
    std::string animationClip;
    Engine::TemplateRef objectPrefab;
    float speed = 1.f;

    Engine::Task<> ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) override;
    void OnExecute() override;
    void CheckContent(const RecordCheck& check) const override;

    template <class V>
    void VisitFields(V& v) {
        v("animationClip", animationClip);
        v("objectPrefab", objectPrefab);
        v("speed", speed);
    }

private:
    struct Run {
        Engine::Handle<Engine::GameObject> instantiatedObject;
        Engine::Handle<Behaviours::ProjectTileIBase> projectTileIBase;
        Engine::Vector3 targetPosition;
        float distance = 0.f;
        bool released = false;
    };
    Run* _run = nullptr;
};

}  // namespace Gameplay::SO::ItemActions::SkillActions
