#pragma once
#include <memory>
#include <string>

#include "animation/AnimationClip.h"
#include "core/Math.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"
#include "tasks/TaskScheduler.h"

namespace Engine {
class GameObject;
class TemplateRef;
}  // namespace Engine
namespace Gameplay::Character {
class Player;
}
namespace Gameplay::SO {
class ItemAction;
}

namespace Gameplay::SO::ItemActions::SkillActions {

// The steps every skill's run shares: the wait for a target, the hand, the skill clip, and what
// the run says in the log and the trace.
class SkillRun {
public:
    // The player's no-target value, compared with a tolerance.
    static bool IsNoTarget(Engine::Vector3 position);
    // Polls each frame or each physics step until the player has a target, then reads it once
    // more (a fresh height above the target the player has then). Canceled with the token.
    static Engine::Task<Engine::Vector3> WaitForTarget(Character::Player& player, Engine::PollTiming timing,
                                                       Engine::CancellationToken token);

    // The player's clip of that name; null (and logged, naming the record) when unknown.
    static std::shared_ptr<Engine::AnimationClip> Clip(const std::string& name, const ItemAction& record);
    static float ClipLength(const std::shared_ptr<Engine::AnimationClip>& clip);
    // A one-shot request for the clip already in the slot is ignored, so a second identical
    // throw would never fire its release: wait (each frame) until the earlier one has left.
    static Engine::Task<> WaitForClipSlot(Character::Player& player, std::shared_ptr<Engine::AnimationClip> clip,
                                          Engine::CancellationToken token);
    // PlayOneShot(clip, 0, true), not awaited.
    static void PlayClip(Character::Player& player, const std::shared_ptr<Engine::AnimationClip>& clip);

    // Into the player's hand anchor at local (0, 0, 0), upright; the object moves with the hand.
    static void HoldInHand(Character::Player& player, Engine::GameObject& object);
    // Out of the hand into the world, where it is now.
    static void ReleaseIntoWorld(Engine::GameObject& object);

    // One trace line per cast, naming the action's kind ("DynamiteAction") and record.
    static void TraceCast(const ItemAction& record, const char* action);
    // The pool gave no instance: the run ends with this warning.
    static void WarnNoInstance(const ItemAction& record, const char* action, const Engine::TemplateRef& prefab);
};

// Points a record at the state of its running run for as long as the run's frame lives: a run
// that ends, faults or is dropped with its scene leaves the record pointing at nothing, so a
// late release finds nothing to send off.
template <class T>
class CurrentRun {
public:
    CurrentRun(T*& slot, T& run) : _slot(slot) { _slot = &run; }
    ~CurrentRun() { _slot = nullptr; }
    CurrentRun(const CurrentRun&) = delete;
    CurrentRun& operator=(const CurrentRun&) = delete;

private:
    T*& _slot;
};

}  // namespace Gameplay::SO::ItemActions::SkillActions
