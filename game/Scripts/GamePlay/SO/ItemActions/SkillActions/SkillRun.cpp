/*
 * Holds the steps the skill actions share: waiting for a target or a free clip slot, playing the
 * clip, moving an object into and out of the hand, and logging. The waits poll the player through
 * a captured pointer, so the player must outlive them. A held throw waits for the slot, parents
 * the object to the hand, plays the clip and unparents the object at the release.
 */
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SkillRun.h"

#include <stdexcept>

#include "Scripts/GamePlay/Character/AnimationSystem.h"
#include "Scripts/GamePlay/Character/CombatClips.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/SO/ItemAction.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "serialization/TemplateRef.h"
#include "serialization/TraceLog.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO::ItemActions::SkillActions {

bool SkillRun::IsNoTarget(Engine::Vector3 position) {
    const Engine::Vector3 d = position - Character::Player::NoTarget;
    // A squared length under 1e-10 means within 1e-5 units: an offset of 0.000001 still counts as
    // no target, one of 0.001 does not.
    return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
}

Engine::Task<Engine::Vector3> SkillRun::WaitForTarget(Character::Player& player, Engine::PollTiming timing,
                                                      Engine::CancellationToken token) {
    Character::Player* p = &player;
    co_await Engine::WaitUntil([p] { return !IsNoTarget(p->SkillTargetPosition()); }, timing, token);
    // Read again after the wait, so the caller gets the position as it is on resuming.
    co_return player.SkillTargetPosition();
}

std::shared_ptr<Engine::AnimationClip> SkillRun::Clip(const std::string& name, const ItemAction& record) {
    return Character::CombatClips::Find(name, "Item action \"" + record.Id() + "\"");
}

float SkillRun::ClipLength(const std::shared_ptr<Engine::AnimationClip>& clip) { return clip ? clip->Length() : 0.f; }

Engine::Task<> SkillRun::WaitForClipSlot(Character::Player& player, std::shared_ptr<Engine::AnimationClip> clip,
                                         Engine::CancellationToken token) {
    if (!clip) co_return;
    Character::Player* p = &player;
    // The condition holds no reference of its own: a lambda temporary of a co_await expression
    // that owns a shared pointer has its copy released once too often by the compiler.
    const Engine::AnimationClip* held = clip.get();
    co_await Engine::WaitUntil(
        [p, held] {
            // Compared by identity: only this very clip holds the caller back, not another
            // one-shot, and without an animation system there is nothing to wait for.
            Character::AnimationSystem* animation = p->GetAnimationSystem();
            return !animation || animation->OneShotClip().get() != held;
        },
        token);
}

void SkillRun::PlayClip(Character::Player& player, const std::shared_ptr<Engine::AnimationClip>& clip) {
    // Not awaited, so callers time the clip themselves with ClipLength.
    if (Character::AnimationSystem* animation = player.GetAnimationSystem())
        animation->PlayOneShot(clip, 0.f, true).Forget();
}

void SkillRun::HoldInHand(Character::Player& player, Engine::GameObject& object) {
    Engine::GameObject* hand = player.GetSkillPositionData().leftHandPoint.Get();
    if (!hand) throw std::runtime_error("Player \"" + player.gameObject().Name() + "\" has no leftHandPoint");
    // Parented first, because the zero position and rotation set next are relative to the hand.
    object.transform().SetParent(&hand->transform(), false);
    object.transform().SetLocalPosition({0.f, 0.f, 0.f});
    object.transform().SetLocalRotation(0.f);
}

void SkillRun::ReleaseIntoWorld(Engine::GameObject& object) { object.transform().SetParent(nullptr, true); }

void SkillRun::TraceCast(const ItemAction& record, const char* action) {
    ENGINE_TRACE("skillCast", {{"action", action}, {"record", record.Id()}});
}

void SkillRun::WarnNoInstance(const ItemAction& record, const char* action, const Engine::TemplateRef& prefab) {
    Engine::Log::Warning(std::string(action) + " \"" + record.Id() + "\": the pool gave no instance of \"" +
                         prefab.AssetId() + "\"; the skill is skipped");
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
