#pragma once
#include <memory>

#include "Scripts/GamePlay/Controllers/LevelPlaySetup.h"
#include "Scripts/GamePlay/SO/ItemHolder.h"
#include "bus/MessageBus.h"
#include "di/LifetimeScope.h"
#include "serialization/RecordRef.h"

namespace GamePlay {

// The scope of the "Gameplay" scene (one level), a child of the root scope, with a message bus
// of its own for the level's messages.
class GameplayState : public Engine::LifetimeScope {
public:
    Engine::RecordRef<Gameplay::SO::ItemHolder> itemHolder;
    Gameplay::Controllers::LevelPlaySetup levelPlay;

    void Start() override { GamePlayStarted(); }
    // Every level starts its HUD values afresh: the saved coins (whole coins), no progress.
    void GamePlayStarted();

    // The saturating conversion the coin count goes to the hub through: toward zero, NaN as 0.
    static int CoinsForHub(float coinCount);
    // The level's own message bus (made when the scope is built).
    Engine::MessageBus& Bus() const { return *_bus; }

    template <class V>
    void VisitFields(V& v) {
        v("itemHolder", itemHolder);
        v("levelPlay", levelPlay);
    }

protected:
    void Configure(Engine::ContainerBuilder& builder) override;

private:
    std::shared_ptr<Engine::MessageBus> _bus;
};

}  // namespace GamePlay
