#pragma once
#include <string>

#include "Scripts/GamePlay/Behaviours/SkillBehaviours/OctopusLightning.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/HeldSkillAction.h"
#include "core/GameObject.h"
#include "serialization/TemplateRef.h"

namespace Gameplay::SO::ItemActions::SkillActions {

// The player holds an octopus and throws it on its clip's release to a point offset from the
// target, from where it strikes the target with lightning.
class OctopusLightiningAction : public HeldSkillAction {
public:
    float speed = 1.f;
    std::string animationClip;
    float actionDuration = 0.f;
    Engine::TemplateRef dynamitePrefab;
    Engine::Vector3 targetOffset{1.f, 1.f, 1.f};

    Engine::Task<> ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) override;
    void OnExecute() override;
    void CheckContent(const RecordCheck& check) const override;

    template <class V>
    void VisitFields(V& v) {
        v("speed", speed);
        v("animationClip", animationClip);
        v("actionDuration", actionDuration);
        v("dynamitePrefab", dynamitePrefab);
        v("targetOffset", targetOffset);
    }

private:
    struct Run {
        Engine::Handle<Engine::GameObject> dynamite;
        Engine::Handle<Behaviours::OctopusLightning> dynamiteBehaviour;
        Engine::Vector3 targetPosition;
        bool released = false;
    };
    Run* _run = nullptr;
};

}  // namespace Gameplay::SO::ItemActions::SkillActions
