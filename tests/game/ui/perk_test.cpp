#include "ScreensFixture.h"

#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/GameplayTaskHolder.h"
#include "Scripts/GamePlay/SO/PerkAction.h"
#include "Scripts/GamePlay/UI/InGameView/PerkView.h"
#include "Scripts/GamePlay/UI/InGameView/SettingsView.h"
#include "content/ContentService.h"
#include "ui/Label.h"

using Gameplay::SO::PerkAction;

class PerkScreen : public ScreensFixture {
protected:
    std::vector<PerkAction*> Perks(std::initializer_list<const char*> ids) {
        std::vector<PerkAction*> out;
        auto& records = app.GetService<Engine::ContentService>().Records();
        for (const char* id : ids) out.push_back(records.Get<PerkAction>(id).get());
        return out;
    }
    Gameplay::GameplayTaskHolder& Holder() { return Level().Resolve<Gameplay::GameplayTaskHolder>(); }
};

// Three cards grow one after another and the game stops once they have; a tap on one runs the
// game again at once, takes no second pick, and the screen closes after the flip.
TEST_F(PerkScreen, ThreeCardsPopInThenPauseAndAPickFlipsClosesAndResumes) {
    StartLevel(0);
    Frames(20);
    auto* view = mediator->PerkView();
    EXPECT_EQ(Holder().PerkScreenStatus, Engine::TaskStatus::Succeeded) << "after the build-time hide";
    view->CreatePerks(Perks({"Perk_Heal_20", "Perk_Armor_2", "Perk_Cooldown"}));
    ASSERT_EQ(view->CreatedPerks().size(), 3u);
    EXPECT_EQ(Holder().PerkScreenStatus, Engine::TaskStatus::Pending);
    auto* info = view->CreatedPerks()[0]->Parent()->Q<Engine::UI::Label>("PerkInfoLabel");
    EXPECT_FALSE(info->Text().empty());
    Frames(6);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.f) << "still popping in";
    Frames(6);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.f) << "50 ms after the third card started";

    Tap(*view->CreatedPerks()[1]);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.f);
    for (auto* card : view->CreatedPerks()) {
        EXPECT_EQ(card->GetPickingMode(), Engine::UI::PickingMode::Ignore);
        EXPECT_TRUE(card->HasClass("perkNotHover"));
        EXPECT_FALSE(card->HasClass("perk"));
    }
    Frames(30);
    EXPECT_EQ(Holder().PerkScreenStatus, Engine::TaskStatus::Pending) << "the flip runs first";
    Frames(40);
    EXPECT_TRUE(view->IsHidden());
    EXPECT_EQ(Holder().PerkScreenStatus, Engine::TaskStatus::Succeeded);

    // The next offer replaces the old cards.
    view->CreatePerks(Perks({"Perk_Heal_20"}));
    EXPECT_EQ(view->PerksHolder()->ChildCount(), 1u);
}

TEST_F(PerkScreen, APickDuringThePopInLeavesTheGameRunning) {
    StartLevel(0);
    Frames(20);
    auto* view = mediator->PerkView();
    view->CreatePerks(Perks({"Perk_Heal_20", "Perk_Armor_2", "Perk_Cooldown"}));
    Frames(1);
    Tap(*view->CreatedPerks()[0]);
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        ASSERT_EQ(Engine::Time::TimeScale(), 1.f) << "frame " << i;
    }
    EXPECT_TRUE(view->IsHidden());
    EXPECT_EQ(Holder().PerkScreenStatus, Engine::TaskStatus::Succeeded);
}

// An offer that opens under the pause menu (a kill during the menu's show): Resume closes the
// menu but touch input stays off until the perk is picked and its screen has closed.
TEST_F(PerkScreen, ResumeUnderAnOpenOfferLeavesInputOffUntilThePick) {
    StartLevel(0);
    Frames(20);
    auto* touch = app.Scenes().ActiveScene().FindComponent<Gameplay::Controllers::InputController>();
    ASSERT_TRUE(touch);
    auto* pause = mediator->SettingsView();
    pause->Show();
    auto* view = mediator->PerkView();
    view->CreatePerks(Perks({"Perk_Heal_20", "Perk_Armor_2", "Perk_Cooldown"}));
    Frames(30);
    pause->OnResume();
    Frames(30);
    EXPECT_TRUE(pause->IsHidden());
    EXPECT_FALSE(touch->IsActive()) << "the offer still holds input off";
    EXPECT_EQ(Engine::Time::TimeScale(), 0.f) << "and the game paused";
    Tap(*view->CreatedPerks()[1]);
    Frames(90);
    EXPECT_TRUE(view->IsHidden());
    EXPECT_TRUE(touch->IsActive());
    EXPECT_EQ(Engine::Time::TimeScale(), 1.f);
}
