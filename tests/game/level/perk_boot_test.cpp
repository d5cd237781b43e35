/*
 * Selects an authored perk through the real level's resolver and follows it to the tool change,
 * using the runtime data and the trace as witnesses. The test writes the perk screen's status
 * itself, so it decides when the screen counts as open or closed.
 */
#include "game/grab/GrabFixture.h"

#include "Scripts/GamePlay/Controllers/Collectors/Tentacle.h"
#include "Scripts/GamePlay/Controllers/PerkController.h"
#include "Scripts/GamePlay/GameStates/GameplayState.h"
#include "Scripts/GamePlay/GameplayTaskHolder.h"
#include "Scripts/GamePlay/SO/PerkAction.h"
#include "content/ContentService.h"

using Gameplay::Controllers::ClawType;

// The authored tool-change perk in the real level: it waits for the perk screen to close, then
// the tool controller brings the tentacle in.
TEST_F(GrabFixture, TheToolChangePerkBringsInTheTentacleOnceThePerkScreenHasClosed) {
    BootWithViews();
    OpenTrace();
    ASSERT_TRUE(WaitReady());
    Engine::IObjectResolver& level = ActiveScope<GamePlay::GameplayState>()->Resolver();
    // Taken by reference, so the writes below change the status the level itself waits on.
    auto& status = level.Resolve<Gameplay::GameplayTaskHolder>().PerkScreenStatus;
    auto perk = app.GetService<Engine::ContentService>().Records().Get<Gameplay::SO::PerkAction>("Perk_ToTentacle");
    ASSERT_TRUE(perk);
    ASSERT_TRUE(perk->IsValid(Runtime()));

    status = Engine::TaskStatus::Pending;
    {
        // The selection starts a task that outlives this block; the scope ties it to the level
        // scene.
        Engine::Application::OwnerScope owner(app, scene);
        level.Resolve<Gameplay::Controllers::PerkController>().OnPerkSelected(perk.get());
    }
    RunSeconds(1.0);
    EXPECT_EQ(Runtime().CurrentClawType, ClawType::Claw) << "not while the screen is open";
    status = Engine::TaskStatus::Succeeded;
    // The new tool must be both current and idle, so the check does not pass in the middle of the
    // change.
    ASSERT_TRUE(RunUntil([&] { return claws->CurrentClaw() == claws->GetTentacle() && !claws->IsCatching(); }, 600));
    EXPECT_EQ(Runtime().CurrentClawType, ClawType::Tentacle);
    EXPECT_FALSE(perk->IsValid(Runtime())) << "no longer offered";
    // One selection leaves one pick and one applied event, so the perk did not run twice.
    ASSERT_EQ(TraceEvents("perkPick").size(), 1u);
    EXPECT_EQ(TraceEvents("perkPick")[0]["perk"], "Perk_ToTentacle");
    EXPECT_EQ(TraceEvents("perkApplied").size(), 1u);
}
