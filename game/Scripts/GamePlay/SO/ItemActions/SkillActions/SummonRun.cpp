/*
 * Supplies the shared steps of the summon runs: waiting for a target, placing an object in the
 * hand, finding the clip and reporting the cast or its failure. The functions keep no state, so
 * each run passes in its own player, record and token.
 */
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SummonRun.h"

#include "Scripts/GamePlay/Character/CombatClips.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "serialization/Record.h"
#include "serialization/TraceLog.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO::ItemActions::SkillActions {

namespace {
// Compares squared lengths to avoid a square root: 1e-10 squared units means a point within
// 0.00001 of NoTarget counts as no target.
bool HasTarget(Engine::Vector3 p) { return (p - Character::Player::NoTarget).SqrMagnitude() >= 1e-10f; }
}  // namespace

Engine::Task<Engine::Vector3> SummonRun::WaitForTarget(Character::Player& player, Engine::PollTiming timing,
                                                       Engine::CancellationToken token) {
    // The condition holds the player by reference, so the player must outlive the wait.
    co_await Engine::WaitUntil([&player] { return HasTarget(player.SkillTargetPosition()); }, timing, token);
    co_return player.SkillTargetPosition();
}

void SummonRun::AttachToHand(Character::Player& player, Engine::GameObject& object) {
    Engine::GameObject* hand = player.GetSkillPositionData().leftHandPoint.Get();
    // Throws before the object is touched, so a missing anchor leaves its parent unchanged.
    if (!hand) throw std::runtime_error("the player \"" + player.gameObject().Name() + "\" has no hand anchor");
    object.transform().SetParent(&hand->transform(), false);
    object.transform().SetLocalPosition(Engine::Vector3::Zero());
}

std::shared_ptr<Engine::AnimationClip> SummonRun::Clip(const Engine::Record& action, const std::string& name) {
    return Character::CombatClips::Find(name, "action '" + action.Id() + "'");
}

void SummonRun::TraceCast(const Engine::Record& record, const char* action) {
    ENGINE_TRACE("skillCast", {{"action", action}, {"record", record.Id()}});
}

void SummonRun::WarnNoInstance(const Engine::Record& action, const std::string& assetId) {
    Engine::Log::Warning("Action '" + action.Id() + "' got no instance of " + assetId + " from the pool");
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
