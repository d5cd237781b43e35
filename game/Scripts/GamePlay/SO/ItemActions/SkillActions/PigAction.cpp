/*
 * Plays a clip and, when its event fires, lays out a row of minions along the line through the
 * first two pingLine points. ExecuteAsync stores the pool and the position data in members, since
 * OnExecute takes no arguments, and arms _releasePending for the clip. OnExecute uses up that
 * flag, computes the points and starts CreateMinions, which then runs apart from ExecuteAsync. A
 * release also drops the subscription, so SetupAnimationHandler must be called again before
 * another run can send a row.
 */
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/PigAction.h"

#include <stdexcept>

#include "Scripts/GamePlay/Behaviours/Weapons/PigMinion.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/Character/SkillPositionData.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SkillRun.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "serialization/RecordRegistry.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO::ItemActions::SkillActions {

ENGINE_REGISTER_RECORD(PigAction, "PigAction");

namespace {
constexpr const char* kName = "PigAction";
constexpr float kJitter = 0.2f;
}  // namespace

void PigAction::CheckContent(const RecordCheck& check) const {
    check.Require(!animationClip.empty(), "animationClip", "must name the player's clip");
    check.Require(minionPingPrefab.IsSet(), "minionPingPrefab", "must name the minion template");
}

Engine::Task<> PigAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                       Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) {
    (void)playerRuntimeData;
    _objectPool = objectPool;
    _skillPositionData = &player.GetSkillPositionData();
    const auto clip = SkillRun::Clip(animationClip, *this);
    if (!clip) throw std::runtime_error(std::string(kName) + " \"" + Id() + "\" has no clip to play");
    co_await SkillRun::WaitForClipSlot(player, clip, token);
    SkillRun::TraceCast(*this, kName);
    player.StopBasicAttack();
    // Set before the clip starts, so an event at its very beginning still counts.
    _releasePending = true;
    SkillRun::PlayClip(player, clip);
    co_await Engine::Delay(SkillRun::ClipLength(clip) + actionDuration, token);
    // A clip that never fired its event sends no row later, on another skill's event.
    _releasePending = false;
    player.StartBasicAttack();
}

void PigAction::OnExecute() {
    if (!_releasePending) return;
    _releasePending = false;
    UnSubscribe();
    if (!_skillPositionData || _skillPositionData->pingLine.size() < 2) return;
    Engine::GameObject* a = _skillPositionData->pingLine[0].Get();
    Engine::GameObject* b = _skillPositionData->pingLine[1].Get();
    if (!a || !b) return;
    // Not awaited: the row goes on being filled while the run times its clip, and the points are
    // passed by value so they outlive this call.
    CreateMinions(_objectPool, RowPoints(a->transform().Position(), b->transform().Position(), minionCount)).Forget();
}

std::vector<Engine::Vector3> PigAction::RowPoints(Engine::Vector3 p0, Engine::Vector3 p1, int count) {
    std::vector<Engine::Vector3> points;
    if (count < 1) return points;
    const Engine::Vector3 c = (p0 + p1) / 2.f;
    const float length = (p1 - p0).Magnitude();
    // Ends within 1e-5 of each other give a zero direction instead of a division by almost zero,
    // and the whole row stands on the centre.
    const Engine::Vector3 u = length <= 1e-5f ? Engine::Vector3::Zero() : (p1 - p0) / length;
    const int half = count / 2;
    // A lone minion has no spacing to keep: it stands on the centre.
    const float spacing = count > 1 ? length / static_cast<float>(count - 1) : 0.f;
    // For 3 between x 0 and 4, spacing is 2 and k runs -1, 0, 1, giving 0, 2, 4. For 4 between 0
    // and 6, spacing is again 2, but k skips 0 and runs -2, -1, 1, 2, giving -1, 1, 5, 7, so an
    // even row reaches beyond p0 and p1.
    for (int i = 0; i < count; ++i) {
        int k = i - half;
        if (count % 2 == 0 && i >= half) k += 1;
        points.push_back(c + u * (spacing * static_cast<float>(k)));
    }
    return points;
}

Engine::Task<> PigAction::CreateMinions(Game::Reusable::ObjectPool* pool, std::vector<Engine::Vector3> points) {
    for (const Engine::Vector3& point : points) {
        Engine::GameObject* minion = pool ? co_await pool->GetPooledObjectAsync(minionPingPrefab) : nullptr;
        auto* behaviour = minion ? minion->GetComponent<Behaviours::PigMinion>() : nullptr;
        // One failed minion ends the whole row, so an empty pool warns once and not for each
        // point.
        if (!behaviour) {
            SkillRun::WarnNoInstance(*this, kName, minionPingPrefab);
            co_return;
        }
        minion->transform().SetPosition(point);
        minion->transform().SetRotation(0.f);
        // The jitter is on x alone: a point at x 2 ends up between 1.8 and 2.2.
        minion->transform().SetPosition(point + Engine::Vector3{Engine::Random::Range(-kJitter, kJitter), 0.f, 0.f});
        minion->SetActive(true);
        behaviour->Initialize(damage, Character::CharacterType::Enemy);
        co_await Engine::NextFrame();
    }
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
