#pragma once
#include "Scripts/GamePlay/Behaviours/DamageBehaviours/ProjectTileIBase.h"
#include "tasks/Task.h"

namespace Gameplay::Behaviours {

// A launched sword fish: it swims along world +X, piercing every target of its side it passes,
// and goes back to the pool when its life or its swim is over.
class SwordFishBehaviour : public ProjectTileIBase {
public:
    float lifeTime = 2.f;

    void OnLaunched() override;
    void OnHitDamageable(Character::IDamageable* damageable) override;
    void SelfLaunch(Engine::Vector3 targetPosition, float speed) override;

    template <class V>
    void VisitFields(V& v) {
        ProjectTileIBase::VisitFields(v);
        v("lifeTime", lifeTime);
    }

private:
    Engine::Task<> HideAfterLifetime(uint32_t use);
};

}  // namespace Gameplay::Behaviours
