/*
 * Describes a straight throw by its clip, template, speed and extra time, and keeps the state that
 * links its two steps: ExecuteAsync prepares the projectile and OnExecute launches it at the
 * clip's event.
 */
#pragma once
#include <string>

#include "Scripts/GamePlay/Behaviours/DamageBehaviours/ProjectTileIBase.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/HeldSkillAction.h"
#include "core/GameObject.h"
#include "serialization/TemplateRef.h"

namespace Gameplay::SO::ItemActions::SkillActions {

// The player holds a projectile and launches it on its clip's release in a straight line
// through its target.
class LineProjectileAction : public HeldSkillAction {
public:
    std::string animationClip;
    float actionDuration = 0.f;
    Engine::TemplateRef prefab;
    float speed = 2.f;

    Engine::Task<> ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) override;
    void OnExecute() override;
    void CheckContent(const RecordCheck& check) const override;

    template <class V>
    void VisitFields(V& v) {
        v("animationClip", animationClip);
        v("actionDuration", actionDuration);
        v("prefab", prefab);
        v("speed", speed);
    }

private:
    // Handles, not raw pointers, so OnExecute can find out that the object is gone between the
    // pick-up and the release.
    struct Run {
        Engine::Handle<Engine::GameObject> obj;
        Engine::Handle<Behaviours::ProjectTileIBase> projectile;
        Engine::Vector3 targetPosition;
        bool released = false;
    };
    // OnExecute does nothing while this is null.
    Run* _run = nullptr;
};

}  // namespace Gameplay::SO::ItemActions::SkillActions
