/*
 * Declares the throwing skill's authored values and the state of one throw. ExecuteAsync prepares
 * the throw and OnExecute carries it out; the record is shared for the whole run of the game, so
 * what belongs to one throw is kept in Run and not in the fields.
 */
#pragma once
#include <string>

#include "Scripts/GamePlay/Behaviours/SkillBehaviours/DynamiteBehaviour.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/HeldSkillAction.h"
#include "core/GameObject.h"
#include "serialization/TemplateRef.h"

namespace Gameplay::SO::ItemActions::SkillActions {

// The player holds a dynamite, throws it on its clip's release in a spinning hop at its target,
// and it blows up there.
class DynamiteAction : public HeldSkillAction {
public:
    float speed = 1.f;
    std::string animationClip;
    // Time added to the clip's length before the action ends.
    float actionDuration = 0.f;
    Engine::TemplateRef dynamitePrefab;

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
    }

private:
    // Holds handles because the pooled object may be gone by the release; OnExecute checks both
    // before using them.
    struct Run {
        Engine::Handle<Engine::GameObject> dynamite;
        Engine::Handle<Behaviours::DynamiteBehaviour> dynamiteBehaviour;
        Engine::Vector3 targetPosition;
        bool released = false;
    };
    // Points to the throw in progress and does not own it; null means there is nothing to release.
    Run* _run = nullptr;
};

}  // namespace Gameplay::SO::ItemActions::SkillActions
