#pragma once
#include "Scripts/GamePlay/SO/RecordCheck.h"
#include "serialization/Record.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"

namespace Engine {
class IObjectResolver;
}
namespace Game::Reusable {
class ObjectPool;
}
namespace Gameplay::Models {
class PlayerRuntimeData;
}
namespace Gameplay::Character {
class Player;
class PlayerAnimationEventHandler;
}  // namespace Gameplay::Character

namespace Gameplay::SO {

// What an item does when the player collects it. The player runs queued actions strictly one
// after another: SetupAnimationHandler, SetResolver, then it awaits ExecuteAsync before the next.
// Records are shared for the whole run, so an action keeps per-call state only while it runs.
class ItemAction : public Engine::Record {
public:
    virtual void SetResolver(Engine::IObjectResolver* resolver) { (void)resolver; }
    virtual void Execute(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                         Game::Reusable::ObjectPool* objectPool) {
        (void)playerRuntimeData;
        (void)player;
        (void)objectPool;
    }
    virtual void SetupAnimationHandler(Character::PlayerAnimationEventHandler* handler) { (void)handler; }
    // Removes only the handlers this action added to the relay; the runner calls it when a run
    // faults or is canceled, so other skills' handlers stay.
    virtual void UnSubscribe() {}
    // Refuses authored values the action cannot run with, at content load.
    virtual void CheckContent(const RecordCheck& check) const { (void)check; }
    // The token is canceled only when the player is destroyed; an action may ignore it.
    virtual Engine::Task<> ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                        Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) {
        (void)playerRuntimeData;
        (void)player;
        (void)objectPool;
        (void)token;
        return Engine::Task<>::Completed();
    }

    template <class V>
    void VisitFields(V& v) {
        (void)v;
    }
};

}  // namespace Gameplay::SO
