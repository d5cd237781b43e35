#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Scripts/GamePlay/Behaviours/Item.h"
#include "Scripts/GamePlay/Controllers/Collectors/Tentacle.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "Scripts/GamePlay/GameStates/GameplayState.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "core/GameObject.h"
#include "Scripts/GamePlay/Controllers/Collectors/TentacleBehaviour.h"
#include "game/grab/GrabFixture.h"
#include "physics/Rigidbody2D.h"
#include "Scripts/GamePlay/Controllers/PerkController.h"
#include "Scripts/GamePlay/SO/PerkAction/ClawActions/ClawPerkAction.h"
#include "content/ContentService.h"
#include "physics/FixedJoint2D.h"
#include "render/ShapeRenderer.h"

using Gameplay::Controllers::ClawType;

class TentacleFixture : public GrabFixture {
protected:
    // Level 0 with the tentacle in play and the given arms.
    void BootWithTentacle(int arms = 1, int level = 0) {
        OpenTrace();
        BootWithViews(level);
        Runtime().TentacleCount = arms;
        ASSERT_TRUE(WaitReady());
        auto change = claws->ChangeClaw(ClawType::Tentacle);
        ASSERT_TRUE(RunUntil([&] { return change.IsDone(); }, 600));
        ASSERT_EQ(claws->CurrentClaw(), claws->GetTentacle());
        tentacle = claws->GetTentacle();
    }
    void ClearTank() {
        for (auto* item : scene->FindComponents<Gameplay::Behaviours::Item>(false))
            if (item->gameObject().ActiveSelf()) item->gameObject().SetActive(false);
    }
    Gameplay::Behaviours::Item* Spawn(const std::string& asset, Engine::Vector3 at) {
        auto* pool = scene->FindComponent<Game::Reusable::ObjectPool>();
        auto* scope = scene->FindComponent<GamePlay::GameplayState>();
        auto task = pool->GetPooledObjectAsync(Engine::TemplateRef(asset));
        Engine::GameObject* object = task.IsDone() ? task.Result() : nullptr;
        if (!object) return nullptr;
        object->transform().SetPosition(at);
        scope->Resolver().InjectGameObject(*object);
        object->SetActive(true);
        return object->GetComponent<Gameplay::Behaviours::Item>();
    }
    // Two settled rows across the tank floor; no two touching items are of one kind. Items the
    // waves dropped meanwhile are taken away again, so the pile is the same in every run.
    std::vector<Gameplay::Behaviours::Item*> SpawnPile() {
        ClearTank();
        static const char* kinds[] = {"items/Attack_0", "items/Defense_0", "items/Health_0", "items/Knife_0",
                                      "items/Stick_0",  "items/Lightning_0", "items/Dynamite_0", "items/Emty_0"};
        std::vector<Gameplay::Behaviours::Item*> pile;
        for (int i = 0; i < 9; ++i) pile.push_back(Spawn(kinds[i % 8], {-2.4f + 0.85f * i, 1.55f, 0.f}));
        for (int i = 0; i < 8; ++i) pile.push_back(Spawn(kinds[(i + 3) % 8], {-1.98f + 0.85f * i, 2.4f, 0.f}));
        Frames(1.0);
        for (auto* item : scene->FindComponents<Gameplay::Behaviours::Item>(false))
            if (item->gameObject().ActiveSelf() && std::find(pile.begin(), pile.end(), item) == pile.end())
                item->gameObject().SetActive(false);
        return pile;
    }
    // Items each catch carried to the drop, from the trace.
    std::vector<int> Drops() {
        std::vector<int> out;
        for (auto& e : TraceEvents("catch"))
            if (e["step"] == "drop") out.push_back(e["items"].get<int>());
        return out;
    }
    // A drag to x held until the carriage is there, then the lift.
    void HoldAndLiftAt(float worldX) {
        const float from = 270.f;
        const float to = from + PixelsFor(worldX - TargetX());
        Down(from);
        Move(to);
        auto* carriage = claws->tentacleData.horizontalMovementData.horizontalRb.Get();
        RunUntil([&] { return std::fabs(carriage->Position().x - TargetX()) < 0.02f; }, 120);
        Up(to);
    }
    // One accepted lift at x (a perk offer in the way is taken first) and its whole cycle.
    bool CatchAt(float x) {
        const int done = claws->CatchesDone();
        for (int tries = 0; tries < 20 && !claws->IsCatching(); ++tries) {
            PickOfferedPerk();
            Frames(0.3);
            if (claws->CurrentClaw() != claws->GetTentacle()) {
                auto back = claws->ChangeClaw(ClawType::Tentacle);
                RunUntil([&] { return back.IsDone(); }, 600);
            }
            HoldAndLiftAt(x);
        }
        return RunUntil([&] { return claws->CatchesDone() > done; }, 60 * 30);
    }
    // Frames of the game's seconds; a perk offer that pauses the level meanwhile is taken.
    void Frames(double seconds) {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            if (i % 30 == 29) PickOfferedPerk();
            app.Step();
        }
    }
    Gameplay::Controllers::Collectors::Tentacle* tentacle = nullptr;
};


// A catch anywhere over a settled pile brings one to three items to the hole and lets all of them
// go there: nothing stays held, welded or moving; the cycle's steps come in order.
TEST_F(TentacleFixture, ACatchAnywhereOverThePileBringsOneToThreeItemsAndLetsThemAllGo) {
    BootWithTentacle(1);
    NeutralFight();
    Runtime().CoolDown = 0.5f;
    for (float x : {3.0f, 2.0f, 0.5f, -1.0f, -2.0f}) {
        SCOPED_TRACE(x);
        const auto pile = SpawnPile();
        ASSERT_TRUE(CatchAt(x));
        ASSERT_FALSE(Drops().empty());
        const int brought = Drops().back();
        EXPECT_GE(brought, 1);
        EXPECT_LE(brought, 3);
        EXPECT_EQ(tentacle->Data().TentacleBehaviour->HeldCount(), 0);
        for (auto* item : pile) {
            EXPECT_FALSE(item->IsCollected());
            if (auto* weld = item->gameObject().GetComponent<Engine::FixedJoint2D>()) {
                EXPECT_FALSE(weld->Enabled());
            }
        }
    }
    std::vector<std::string> steps;
    bool inCycle = false;
    for (const std::string& step : CatchSteps()) {
        if (step == "start") inCycle = true;
        if (inCycle && step != "stick") steps.push_back(step);
        if (step == "end") break;
    }
    const std::vector<std::string> expected = {"start", "descend", "lift", "carry", "drop",
                                               "hole",  "park",    "cooldown", "down", "end"};
    EXPECT_EQ(steps, expected);
}

// Items stick on contact while collecting and only then; an item two bones touch hangs on one
// of them only; the drop releases them at rest and forgets them, so the next drop leaves them alone.
TEST_F(TentacleFixture, BonesStickWhatTheyTouchOnlyWhileCollectingAndOncePerItem) {
    BootWithTentacle(1);
    NeutralFight();
    ClearTank();
    auto& bones = tentacle->Data().TentacleBehaviour->TentacleBones;
    auto* low = bones[4].Get();
    auto* high = bones[3].Get();
    // Between the two lowest bones, so both may touch it.
    const Engine::Vector2 tip = low->Body()->Position();
    auto* early = Spawn("items/Knife_0", {tip.x, tip.y - 0.5f, 0.f});
    Frames(0.5);  // it fell past the idle bone
    EXPECT_FALSE(early->IsCollected());

    tentacle->Data().TentacleBehaviour->CollectItems();
    early->gameObject().SetActive(false);
    auto* item = Spawn("items/Stick_0", {tip.x + 0.3f, (tip.y + high->Body()->Position().y) / 2.f, 0.f});
    ASSERT_TRUE(RunUntil([&] { return item->IsCollected(); }, 30));
    std::vector<Gameplay::Controllers::Collectors::TentacleBone*> holders;
    for (auto& handle : bones)
        for (auto* held : handle->CollectedItems())
            if (held == item) holders.push_back(handle.Get());
    ASSERT_EQ(holders.size(), 1u);
    auto* weld = item->gameObject().GetComponent<Engine::FixedJoint2D>();
    ASSERT_NE(weld, nullptr);
    EXPECT_TRUE(weld->IsCreated());
    EXPECT_EQ(weld->ConnectedBody(), holders[0]->Body());
    EXPECT_FALSE(weld->EnableCollision());

    tentacle->Data().TentacleBehaviour->DropItems();
    EXPECT_FALSE(item->IsCollected());
    EXPECT_FALSE(weld->Enabled());
    EXPECT_NEAR(item->Body()->Velocity().x, 0.f, 1e-5f);
    EXPECT_EQ(tentacle->Data().TentacleBehaviour->HeldCount(), 0);
    item->SetIsCollected(true);  // someone else's hold now
    tentacle->Data().TentacleBehaviour->DropItems();
    EXPECT_TRUE(item->IsCollected());
}

// A held item that merges lets go of its weld and is no longer collected; the bone forgets it,
// and the pooled instance starts its next use loose.
TEST_F(TentacleFixture, AHeldItemThatMergesLetsGoAndItsNextUseStartsLoose) {
    BootWithTentacle(1);
    NeutralFight();
    ClearTank();
    auto* chain = tentacle->Data().TentacleBehaviour.Get();
    auto* bone = chain->TentacleBones[4].Get();
    chain->CollectItems();
    const Engine::Vector2 tip = bone->Body()->Position();
    auto* held = Spawn("items/Stick_0", {tip.x + 0.45f, tip.y, 0.f});
    ASSERT_TRUE(RunUntil([&] { return held->IsCollected(); }, 30));
    auto* weld = held->gameObject().GetComponent<Engine::FixedJoint2D>();
    const Engine::Vector3 at = held->transform().Position();
    Spawn("items/Stick_0", {at.x + 0.82f, at.y, 0.f});
    ASSERT_TRUE(RunUntil([&] { return !held->gameObject().ActiveSelf(); }, 120));
    EXPECT_FALSE(held->IsCollected());
    EXPECT_FALSE(weld->Enabled());
    EXPECT_EQ(chain->HeldCount(), 0);
    chain->DropItems();

    Gameplay::Behaviours::Item* again = nullptr;
    for (int i = 0; i < 12 && again != held; ++i) again = Spawn("items/Stick_0", {-2.f + 0.9f * (i % 6), 3.f + i / 6, 0.f});
    ASSERT_EQ(again, held) << "the pool hands the instance out again";
    EXPECT_FALSE(held->IsCollected());
    EXPECT_FALSE(weld->Enabled());
}

// The arm count switches on that many arms in order, each with its model, and never reaches past
// the arms the scene has; the perk's limit is the scene's arm count.
TEST_F(TentacleFixture, TheArmCountSwitchesOnThatManyArmsAndNoMoreThanThereAre) {
    BootWithTentacle(1);
    NeutralFight();
    const auto& data = tentacle->Data();
    ASSERT_EQ(tentacle->ArmCount(), 3);
    EXPECT_EQ(Runtime().TentacleArms, 3);
    Runtime().CoolDown = 0.2f;
    ClearTank();
    ASSERT_TRUE(CatchAt(0.f));  // the first cooldown has ended: changes apply at once
    for (int count : {2, 3, 5, 0, 1}) {
        SCOPED_TRACE(count);
        Runtime().TentacleCount = count;
        Runtime().OnTentacleCountChanged.Invoke();
        Frames(1.0);
        EXPECT_EQ(tentacle->CurrentTentacleCount(), count);
        for (int arm = 0; arm < 3; ++arm) {
            const bool on = arm < count;
            EXPECT_EQ(data.TentacleArmsObjects[arm]->ActiveSelf(), on) << arm;
            EXPECT_EQ(data.TentacleArmsModels[arm]->ActiveSelf(), on) << arm;
        }
    }
    // An arm that comes on again hangs from the head, not where it was left.
    auto* head = data.verticalMovementData.verticalRb.Get();
    for (auto& handle : data.TentacleBehaviour->TentacleBones) {
        auto* bone = handle.Get();
        if (!bone->gameObject().ActiveInHierarchy()) continue;
        EXPECT_LT(std::fabs(bone->Body()->Position().x - head->Position().x), 1.2f);
        EXPECT_LT(bone->Body()->Position().y, head->Position().y);
        EXPECT_GT(bone->Body()->Position().y, head->Position().y - 2.f);
    }
}

// A parked tool hangs just above the screen's top edge and draws nothing there; brought back
// into play it draws what it drew before (the arms the run has switched off stay off).
TEST_F(TentacleFixture, AParkedToolDrawsNothingAndDrawsAgainWhenBroughtBack) {
    const auto drawn = [&](const char* rig) {
        int count = 0;
        for (Engine::GameObject* root : scene->RootObjects())
            if (root->Name() == rig)
                for (auto* shape : root->GetComponentsInChildren<Engine::ShapeRenderer>(true))
                    count += shape->Enabled() && shape->gameObject().ActiveInHierarchy();
        return count;
    };
    BootWithViews(0);
    ASSERT_TRUE(WaitReady());
    const int claw = drawn("ClawRig");
    EXPECT_GT(claw, 10);
    EXPECT_EQ(drawn("TentacleRig"), 0);

    auto toTentacle = claws->ChangeClaw(ClawType::Tentacle);
    ASSERT_TRUE(RunUntil([&] { return toTentacle.IsDone(); }, 600));
    EXPECT_EQ(drawn("ClawRig"), 0);
    const int oneArm = drawn("TentacleRig");
    EXPECT_GT(oneArm, 5);

    auto back = claws->ChangeClaw(ClawType::Claw);
    ASSERT_TRUE(RunUntil([&] { return back.IsDone(); }, 600));
    EXPECT_EQ(drawn("ClawRig"), claw);
    EXPECT_EQ(drawn("TentacleRig"), 0);
}

// The tool-change perk, picked on the perk screen, brings the tentacle in at its working height
// with the run's arms on and its aim shown; the claw is parked.
TEST_F(TentacleFixture, TheToolChangePerkBringsTheTentacleIn) {
    OpenTrace();
    BootWithViews();
    Runtime().TentacleCount = 2;
    ASSERT_TRUE(WaitReady());
    auto perk = app.GetService<Engine::ContentService>().Records().Get<Gameplay::SO::ClawPerkAction>("Perk_ToTentacle");
    ASSERT_TRUE(perk);
    ASSERT_TRUE(perk->IsValid(Runtime()));
    auto* scope = scene->FindComponent<GamePlay::GameplayState>();
    scope->Resolver().Resolve<Gameplay::Controllers::PerkController>().OnPerkSelected(perk.get());
    ASSERT_TRUE(RunUntil([&] { return claws->CurrentClaw() == claws->GetTentacle() && !claws->IsCatching(); }, 600));
    EXPECT_EQ(Runtime().CurrentClawType, ClawType::Tentacle);
    EXPECT_FALSE(perk->IsValid(Runtime()));
    auto* t = claws->GetTentacle();
    const auto& data = t->Data();
    EXPECT_EQ(t->CurrentTentacleCount(), 2);
    EXPECT_TRUE(data.TentacleArmsObjects[1]->ActiveSelf());
    EXPECT_FALSE(data.TentacleArmsObjects[2]->ActiveSelf());
    EXPECT_NEAR(data.horizontalMovementData.horizontalRb->Position().y, data.StartPosition->transform().Position().y, 1e-3f);
    EXPECT_TRUE(data.horizontalMovementData.aimObject->ActiveSelf());
    EXPECT_FALSE(claws->clawData.horizontalMovementData.aimObject->ActiveSelf());
    EXPECT_GT(claws->clawData.horizontalMovementData.horizontalRb->Position().y,
              claws->clawData.StartPosition->transform().Position().y + 2.9f);
}

// Hidden by a tool change, only the carriage's rotation is frozen; shown again, its height too. A disposed
// tentacle's catch does nothing and ends at once.
TEST_F(TentacleFixture, HideAndShowSetTheCarriagesConstraintsAndADisposedTentacleCatchesNothing) {
    BootWithTentacle(1);
    auto* carriage = tentacle->Data().horizontalMovementData.horizontalRb.Get();
    const float working = carriage->Position().y;
    auto away = claws->ChangeClaw(ClawType::Claw);  // hides the tentacle
    ASSERT_TRUE(RunUntil([&] { return away.IsDone(); }, 600));
    EXPECT_NEAR(carriage->Position().y, working + 3.f, 1e-3f);
    EXPECT_EQ(carriage->Constraints(), Engine::RigidbodyConstraints2D::FreezeRotation);
    auto back = claws->ChangeClaw(ClawType::Tentacle);
    ASSERT_TRUE(RunUntil([&] { return back.IsDone(); }, 600));
    EXPECT_NEAR(carriage->Position().y, working, 1e-3f);
    EXPECT_EQ(carriage->Constraints(),
              Engine::RigidbodyConstraints2D::FreezePositionY | Engine::RigidbodyConstraints2D::FreezeRotation);

    const size_t before = CatchSteps().size();
    tentacle->Dispose();
    auto catching = tentacle->Catch({});
    EXPECT_TRUE(catching.IsSucceeded());
    EXPECT_EQ(CatchSteps().size(), before);
    EXPECT_FALSE(tentacle->Data().TentacleBehaviour->TentacleBones.front()->CanCollect());
}
