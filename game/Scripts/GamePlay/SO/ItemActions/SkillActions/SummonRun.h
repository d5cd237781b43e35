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
class Record;
}  // namespace Engine
namespace Gameplay::Character {
class Player;
}

namespace Gameplay::SO::ItemActions::SkillActions {

// The steps the summon runs share with each other.
class SummonRun {
public:
    // Waits until the player has a target, checked at the given timing, then reads the point once
    // more: each read may pick a new target and draws a new height.
    static Engine::Task<Engine::Vector3> WaitForTarget(Character::Player& player, Engine::PollTiming timing,
                                                       Engine::CancellationToken token);
    // Puts a held object into the hand, at the hand's own point.
    static void AttachToHand(Character::Player& player, Engine::GameObject& object);
    static std::shared_ptr<Engine::AnimationClip> Clip(const Engine::Record& action, const std::string& name);
    static void TraceCast(const Engine::Record& record, const char* action);
    // The ending of a run the pool could give nothing.
    static void WarnNoInstance(const Engine::Record& action, const std::string& assetId);
};

}  // namespace Gameplay::SO::ItemActions::SkillActions
