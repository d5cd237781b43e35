#include "FightFixture.h"

#include <stdexcept>

#include "Scripts/GamePlay/Character/IItemCollectable.h"
#include "Scripts/GamePlay/Character/PlayerAnimationEventHandler.h"
#include "Scripts/GamePlay/SO/ItemAction.h"
#include "physics/CircleCollider2D.h"
#include "physics/Rigidbody2D.h"
#include "tasks/Awaitables.h"

using namespace FightTest;

namespace {

struct RunLog {
    std::vector<std::string> events;
};

// Takes its time, like a stat pickup.
class TimedAction : public Gameplay::SO::ItemAction {
public:
    // The log is kept by reference, so it must be declared before the action and outlive it.
    TimedAction(std::string name, RunLog& log, double seconds) : _name(std::move(name)), _log(log), _seconds(seconds) {}
    Engine::Task<> ExecuteAsync(Gameplay::Models::PlayerRuntimeData&, Player&, Game::Reusable::ObjectPool*,
                                Engine::CancellationToken) override {
        _log.events.push_back(_name + " start");
        co_await Engine::Delay(_seconds);
        _log.events.push_back(_name + " end");
    }

private:
    std::string _name;
    RunLog& _log;
    double _seconds;
};

// A skill that breaks half way: it had subscribed its release and stopped the basic attack.
class FaultyAction : public Gameplay::SO::ItemAction {
public:
    explicit FaultyAction(RunLog& log) : _log(log) {}
    // Two handlers on different events let the test check that both are taken off again after the
    // failure.
    void SetupAnimationHandler(Gameplay::Character::PlayerAnimationEventHandler* handler) override {
        _release = handler->OnExecuteSkillAction.Add([] {});
        _attack = handler->OnAttackStarted.Add([] {});
    }
    // Has to be reached even when ExecuteAsync throws; otherwise the handler counts in the test
    // would stay one too high.
    void UnSubscribe() override {
        _release.Dispose();
        _attack.Dispose();
    }
    Engine::Task<> ExecuteAsync(Gameplay::Models::PlayerRuntimeData&, Player& player, Game::Reusable::ObjectPool*,
                                Engine::CancellationToken) override {
        _log.events.push_back("faulty start");
        // Runs before the first wait, so the attack is already off when CollectItemAction returns.
        player.StopBasicAttack();
        co_await Engine::Delay(0.1);
        // Throwing after a wait makes the failure surface in a later frame, inside the runner, and
        // not in the call that collected the item.
        throw std::runtime_error("the skill broke");
    }

private:
    RunLog& _log;
    Engine::Subscription _release, _attack;
};

// An item as the player's trigger sees it.
class TestItem : public Engine::Component, public Gameplay::Character::IItemCollectable {
public:
    // Null stands for an item that is collected but has nothing to run. The item does not own the
    // action.
    Gameplay::SO::ItemAction* action = nullptr;
    int collected = 0;
    Engine::Vector3 collectedAt;
    void OnCollectedByPlayer(Engine::Vector3 playerPosition) override {
        ++collected;
        collectedAt = playerPosition;
        // Switching the collider off keeps the item from touching the player's trigger again; the
        // counter above would show a second pickup.
        if (auto* c = gameObject().GetComponent<Engine::Collider2D>()) c->SetEnabled(false);
    }
    Gameplay::SO::ItemAction* CollectedItemAction() const override { return action; }
};

}  // namespace

TEST_F(Fight, CollectedActionsRunStrictlyOneAfterAnother) {
    Load();
    RunLog log;
    TimedAction a("a", log, 0.1), b("b", log, 0.1), c("c", log, 0.1);
    player->CollectItemAction(&a);
    player->CollectItemAction(&b);
    Engine::TaskBase runner = player->ItemExecutionTask();
    // At 0.15 s the first action is done and the second is half way, so the third joins a runner
    // that is still busy.
    RunSeconds(0.15);
    player->CollectItemAction(&c);
    EXPECT_EQ(player->ItemExecutionTask().Status(), runner.Status());
    RunSeconds(0.5);
    EXPECT_EQ(log.events, (std::vector<std::string>{"a start", "a end", "b start", "b end", "c start", "c end"}));
    // The handle was taken before the third action was queued, so its success shows that no second
    // runner was started for it.
    EXPECT_TRUE(runner.IsSucceeded()) << "one runner took all three";
    EXPECT_EQ(player->QueuedActionCount(), 0u);
}

TEST_F(Fight, AFaultedActionEndsItsRunnerCleanlyAndTheNextItemRunsTheRest) {
    Load();
    RunLog log;
    FaultyAction faulty(log);
    TimedAction later("later", log, 0.05), last("last", log, 0.05);
    auto& relay = *player->eventHandler;
    int othersHeard = 0;
    // An outside handler on the same event, to prove that the cleanup removes only what the broken
    // action had added.
    Engine::Subscription other = relay.OnExecuteSkillAction.Add([&] { ++othersHeard; });
    ASSERT_TRUE(player->IsAttacking());
    player->CollectItemAction(&faulty);
    player->CollectItemAction(&later);
    EXPECT_FALSE(player->IsAttacking()) << "the skill stopped the attack";
    RunSeconds(0.2);
    // The fault came at 0.1 s. It ends this runner and leaves the action behind it waiting in the
    // queue.
    EXPECT_TRUE(player->ItemExecutionTask().IsFaulted());
    EXPECT_EQ(log.events, (std::vector<std::string>{"faulty start"}));
    EXPECT_EQ(relay.OnExecuteSkillAction.Count(), 1u) << "nothing of the broken run stays subscribed";
    EXPECT_EQ(relay.OnAttackStarted.Count(), 1u) << "only the player's own hit";
    relay.SkillExecuted();
    EXPECT_EQ(othersHeard, 1) << "a handler the broken run did not add stays";
    EXPECT_TRUE(player->IsAttacking()) << "the attack the run had stopped is back";
    EXPECT_EQ(player->QueuedActionCount(), 1u);

    // Collecting again starts a new runner, which takes the waiting action before this one because
    // the queue keeps its order.
    player->CollectItemAction(&last);
    RunSeconds(0.3);
    EXPECT_EQ(log.events, (std::vector<std::string>{"faulty start", "later start", "later end", "last start", "last end"}));
    // The local log hides the fixture's log of the same name, hence the explicit this.
    EXPECT_FALSE(this->log.Contains(Engine::LogLevel::Error, "the skill broke")) << "not reported further";
}

TEST_F(Fight, AnItemEnteringThePlayersTriggerIsCollectedOnceAndQueuesItsAction) {
    Load();
    RunLog log;
    TimedAction pickup("pickup", log, 0.05);
    auto makeItem = [&](float x, Gameplay::SO::ItemAction* action) {
        Engine::GameObject* go = Engine::GameObject::Create("Item");
        // Inactive while it is put together, so it enters physics only with its body, collider and
        // action in place.
        go->SetActive(false);
        // Starts 3 units above the ground and falls into the player's trigger by gravity.
        go->transform().SetPosition({x, kGroundY + 3.f, 0.f});
        go->AddComponent<Engine::Rigidbody2D>().SetGravityScale(1.f);
        go->AddComponent<Engine::CircleCollider2D>(0.3f);
        auto& item = go->AddComponent<TestItem>();
        item.action = action;
        go->SetActive(true);
        return &item;
    };
    TestItem* withAction = makeItem(kPlayerX, &pickup);
    TestItem* plain = makeItem(kPlayerX + 0.2f, nullptr);
    ASSERT_TRUE(RunUntil([&] { return withAction->collected > 0 && plain->collected > 0; }, 3.0));
    // The extra half second lets the action finish and would reveal an item that is collected
    // twice.
    RunSeconds(0.5);
    EXPECT_EQ(withAction->collected, 1);
    EXPECT_EQ(plain->collected, 1);
    // The item is told where the player stands, not where the item itself was touched.
    EXPECT_EQ(withAction->collectedAt, player->transform().Position());
    EXPECT_EQ(log.events, (std::vector<std::string>{"pickup start", "pickup end"})) << "an item without one queues nothing";
}
