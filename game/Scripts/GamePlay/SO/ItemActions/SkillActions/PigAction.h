#pragma once
#include <string>
#include <vector>

#include "Scripts/GamePlay/SO/ItemActions/SkillActions/HeldSkillAction.h"
#include "core/Math.h"
#include "serialization/FieldRange.h"
#include "serialization/TemplateRef.h"

namespace Gameplay::Character {
struct SkillPositionData;
}

namespace Gameplay::SO::ItemActions::SkillActions {

// The player plays its clip and, on the clip's skill event, sends out a row of pig minions along
// its pig line; there is no wait for a target.
class PigAction : public HeldSkillAction {
public:
    Engine::TemplateRef minionPingPrefab;
    std::string animationClip;
    float actionDuration = 0.2f;
    int minionCount = 3;
    float damage = 1.f;

    void CheckContent(const RecordCheck& check) const override;
    Engine::Task<> ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) override;
    void OnExecute() override;
    // The minions' points for a row of `count` between p0 and p1: odd counts stand on the centre
    // and both ends, even counts leave the centre free, and one stands on the centre.
    static std::vector<Engine::Vector3> RowPoints(Engine::Vector3 p0, Engine::Vector3 p1, int count);

    template <class V>
    void VisitFields(V& v) {
        v("minionPingPrefab", minionPingPrefab);
        v("animationClip", animationClip);
        v("actionDuration", actionDuration, Engine::FieldRange{0, 1e4});
        v("minionCount", minionCount, Engine::FieldRange{1, 64});
        v("damage", damage, Engine::FieldRange{0, 1e6});
    }

private:
    // One minion per frame; the pool and the points are taken at the release.
    Engine::Task<> CreateMinions(Game::Reusable::ObjectPool* pool, std::vector<Engine::Vector3> points);

    Game::Reusable::ObjectPool* _objectPool = nullptr;
    Character::SkillPositionData* _skillPositionData = nullptr;
    bool _releasePending = false;
};

}  // namespace Gameplay::SO::ItemActions::SkillActions
