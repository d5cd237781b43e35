#pragma once
#include "Scripts/GamePlay/Behaviours/DamageBehaviours/ProjectTileIBase.h"
#include "tasks/Task.h"

namespace Gameplay::Behaviours {

// A launched sword fish: it swims along world +X, piercing every target of its side it passes,
// and hides itself when its life is over.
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
    Engine::Task<> HideAfterLifetime();
};

}  // namespace Gameplay::Behaviours
