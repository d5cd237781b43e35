#include "ScreensFixture.h"

#include <fstream>
#include <sstream>

#include "Quoril/DataSave/PlayerResourceData.h"
#include "Scripts/GamePlay/Messages/GameFailMessage.h"
#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/UI/InGameView/FailView.h"
#include "Scripts/GamePlay/UI/InGameView/SwipeView.h"
#include "Scripts/GamePlay/UI/InGameView/WinView.h"
#include "bus/MessageInterfaces.h"
#include "ui/Button.h"
#include "ui/Label.h"

using Gameplay::Messages::GameFailMessage;
using Gameplay::Messages::GameWinMessage;

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The coins earned count from the whole coins held at the start; the win completes the level,
// saves and shows itself; the later loss of the same level changes nothing.
TEST_F(ScreensFixture, TheWinScreenShowsTheLevelsCoinsCompletesTheLevelAndSaves) {
    SeedSave(10.6f);
    StartLevel(0);
    auto* win = mediator->WinView();
    auto* fail = mediator->FailView();
    ASSERT_TRUE(win && fail);
    EXPECT_TRUE(win->IsHidden());
    EXPECT_TRUE(fail->IsHidden());
    EXPECT_EQ(win->StartCoin(), 10);

    Level().Resolve<Quoril::DataSave::PlayerResourceData>().CoinCount = 15.6f;
    Level().Resolve<Engine::IPublisher<GameWinMessage>>().Publish({});
    EXPECT_EQ(win->CompletedWaveLabel()->Text(), "100%");
    EXPECT_EQ(win->CollectedCoinLabel()->Text(), "5.6");
    EXPECT_FALSE(win->IsHidden());
    Level().Resolve<Engine::IPublisher<GameFailMessage>>().Publish({});
    EXPECT_TRUE(fail->IsHidden()) << "one outcome per level";

    Frames(3);
    const std::string saved = ReadFile(SaveFile());
    EXPECT_NE(saved.find("\"Level\":1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("{\"Level\":1,\"IsOpen\":true}"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"CoinCount\":15.6"), std::string::npos) << saved;
}

// The swipe hint is play's: it leaves when the level has its outcome, and a catch that ends after
// that does not bring it back behind the end screen.
TEST_F(ScreensFixture, TheSwipeHintLeavesAtTheOutcomeAndStaysAway) {
    StartLevel(0);
    auto* swipe = mediator->SwipeView();
    swipe->Show();
    Frames(20);
    ASSERT_FALSE(swipe->IsHidden());
    Level().Resolve<Engine::IPublisher<GameFailMessage>>().Publish({});
    Frames(30);
    EXPECT_TRUE(swipe->IsHidden());
    swipe->Show();
    Frames(30);
    EXPECT_TRUE(swipe->IsHidden());
}

TEST_F(ScreensFixture, TheFailScreenShowsThisLevelsProgressWithOneDecimalAndThousandsOfCoins) {
    SeedSave(100.f);
    StartLevel(0);
    auto* fail = mediator->FailView();
    Level().Resolve<Gameplay::SO::Bindings>().UpdateLevelProgress(0.4251f);
    Level().Resolve<Quoril::DataSave::PlayerResourceData>().CoinCount = 1200.f;
    Level().Resolve<Engine::IPublisher<GameFailMessage>>().Publish({});
    EXPECT_EQ(fail->CompletedWaveLabel()->Text(), "42.5%");
    EXPECT_EQ(fail->CollectedCoinLabel()->Text(), "1.1k");
    EXPECT_FALSE(fail->IsHidden());
    Level().Resolve<Engine::IPublisher<GameWinMessage>>().Publish({});
    EXPECT_TRUE(mediator->WinView()->IsHidden());
    Frames(3);
    const std::string saved = ReadFile(SaveFile());
    EXPECT_NE(saved.find("\"Level\":0"), std::string::npos) << "a loss completes nothing: " << saved;
    EXPECT_NE(saved.find("\"CoinCount\":1200"), std::string::npos) << saved;
}

// Collect runs the game again (a perk screen may have paused it), takes no second tap and
// leaves for the main menu behind the overlay.
TEST_F(ScreensFixture, CollectResumesTimeIgnoresASecondTapAndGoesToTheMainMenu) {
    StartLevel(0);
    auto* win = mediator->WinView();
    Level().Resolve<Engine::IPublisher<GameWinMessage>>().Publish({});
    Frames(30);
    mediator->ScreenState().HoldPause(this);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.f);
    Tap(*win->CollectButton());
    EXPECT_EQ(Engine::Time::TimeScale(), 1.f);
    EXPECT_EQ(win->CollectButton()->GetPickingMode(), Engine::UI::PickingMode::Ignore);
    EXPECT_TRUE(RunUntilScene("MainMenu"));
}

// A save that cannot be written is logged; the screen still shows and lets the player go on.
TEST_F(ScreensFixture, AFailedSaveIsLoggedAndTheScreenStillLetsThePlayerGoOn) {
    StartLevel(0);
    Frames(2);
    std::filesystem::remove_all(dataDir / "GameDatas");
    std::ofstream(dataDir / "GameDatas") << "a file where the folder should be";
    Level().Resolve<Engine::IPublisher<GameFailMessage>>().Publish({});
    Frames(5);
    EXPECT_TRUE(log.Contains("FailView: the save failed"));
    EXPECT_FALSE(mediator->FailView()->IsHidden());
    Tap(*mediator->FailView()->CollectButton());
    EXPECT_TRUE(RunUntilScene("MainMenu"));
}
