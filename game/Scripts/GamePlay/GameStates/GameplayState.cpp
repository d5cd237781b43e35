/*
 * Builds the container for one level and sets the HUD's starting values. Configure checks the
 * authored item holder, makes the message bus, then registers the scene components, the three
 * message brokers and the level's own set-up. GamePlayStarted runs later, from Start, and resolves
 * its data through the finished container.
 */
#include "Scripts/GamePlay/GameStates/GameplayState.h"

#include <climits>
#include <cmath>

#include "Quoril/DataSave/PlayerResourceData.h"
#include "Scripts/GamePlay/Controllers/ClawController.h"
#include "Scripts/GamePlay/Controllers/HoleController.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/Messages/GameFailMessage.h"
#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "Scripts/GamePlay/Messages/MovementMessage.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"

namespace GamePlay {

namespace {

template <class T>
void RegisterBroker(Engine::ContainerBuilder& builder, Engine::MessageBus& bus) {
    // One broker object is registered under all its interfaces, so a publisher and a subscriber of
    // T, plain or async, meet on the same instance.
    builder.RegisterInstance(bus.Broker<T>())
        .template As<Engine::IPublisher<T>>()
        .template As<Engine::ISubscriber<T>>()
        .template As<Engine::IAsyncPublisher<T>>()
        .template As<Engine::IAsyncSubscriber<T>>()
        .AsSelf();
}

}  // namespace

void GameplayState::Configure(Engine::ContainerBuilder& builder) {
    // Tested up front because the reference is dereferenced further down, when the holder is
    // registered.
    if (!itemHolder.Get())
        throw Engine::DependencyResolutionException("GameplayState: the authored reference 'itemHolder' is missing");
    // Bus() dereferences this pointer, so it must not be called before Configure has run.
    _bus = std::make_shared<Engine::MessageBus>();
    builder.RegisterInstance(_bus);
    // The level's scene components, in this order: background, gameplay mediator, tool
    // controller, input, merge queue, hole, pool, player, level driver.
    builder.RegisterComponentInHierarchy<Gameplay::Controllers::ClawController>();
    builder.RegisterComponentInHierarchy<Gameplay::Controllers::InputController>();
    builder.RegisterComponentInHierarchy<Gameplay::Controllers::HoleController>();
    builder.RegisterComponentInHierarchy<Game::Reusable::ObjectPool>();
    builder.RegisterInstance(*itemHolder);
    Gameplay::UI::GameplayUIMediator::Register(builder);
    RegisterBroker<Gameplay::Messages::MovementMessage>(builder, *_bus);
    RegisterBroker<Gameplay::Messages::GameWinMessage>(builder, *_bus);
    RegisterBroker<Gameplay::Messages::GameFailMessage>(builder, *_bus);
    levelPlay.Register(builder);
}

int GameplayState::CoinsForHub(float coinCount) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(coinCount)) return 0;
    // The bound is 2 to the power 31, which a float holds exactly, while INT_MAX has no exact
    // float. So 3e9 gives INT_MAX, and 12.9 passes both tests and becomes 12.
    if (coinCount >= 2147483648.f) return INT_MAX;
    if (coinCount <= -2147483648.f) return INT_MIN;
    return static_cast<int>(coinCount);
}

void GameplayState::GamePlayStarted() {
    auto& resolver = Resolver();
    auto& bindings = resolver.Resolve<Gameplay::SO::Bindings>();
    auto& resources = resolver.Resolve<Quoril::DataSave::PlayerResourceData>();
    bindings.UpdateLevelProgress(0.f);
    bindings.UpdatePerkProgress(0.f);
    bindings.UpdateCoinCount(CoinsForHub(resources.CoinCount));
}

}  // namespace GamePlay
