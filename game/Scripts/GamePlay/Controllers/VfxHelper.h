#pragma once
#include "Scripts/GamePlay/Controllers/VfxHelperData.h"
#include "core/Math.h"
#include "core/Object.h"
#include "di/Resolver.h"
#include "serialization/TemplateRef.h"
#include "tasks/Task.h"

namespace Game::Reusable {
class ObjectPool;
}

namespace Gameplay::Controllers {

// Makes a kill's rewards visible: coin and experience tokens burst out of the dead enemy, pause,
// and fly one after another to the HUD's coin or perk-level icon, where they vanish. It also
// places the death smoke a dying enemy asks for. Keeps no state between calls.
class VfxHelper : public Engine::IInjectable {
public:
    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependencies(Game::Reusable::ObjectPool* objectPool, VfxHelperData* data);

    // Completes when the last token has arrived. worth is not used.
    Engine::Task<> CreateCoinAnimation(Engine::Vector3 spawnPoint, int coinCountToSpawn, int worth = 0);
    Engine::Task<> CreateXpAnimation(Engine::Vector3 spawnPoint, int xpCountToSpawn, int worth = 0);
    // The burst and the flight. When the pool runs out of tokens the tokens already placed go
    // back to it and the call ends at once, without fault.
    Engine::Task<> DropAndMoveTarget(Engine::Vector3 spawnPoint, int coinCountToSpawn, Engine::TemplateRef token,
                                     Engine::Vector3 targetPosition);
    // One death smoke; its template ends itself.
    Engine::Task<> SmokeParticle(Engine::Vector3 spawnPoint);

    VfxHelperData* Data() const { return _data; }

private:
    Engine::Handle<Game::Reusable::ObjectPool> _objectPool;
    VfxHelperData* _data = nullptr;
};

}  // namespace Gameplay::Controllers
