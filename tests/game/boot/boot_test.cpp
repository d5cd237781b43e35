/*
 * Boots the whole game headless and checks what the start-up leaves behind: the save file, the
 * root scope's registrations, a fresh scope for each level, and the outcome of bad content or a
 * damaged save. Tests put save files or listeners in place before the game is registered, then
 * step frames until a scene is active or a load is done. Many checks compare addresses, because
 * whether two scopes share one object or hold their own is the thing being tested.
 */
#include <cmath>
#include <fstream>
#include <limits>

#include "BootFixture.h"
#include "Quoril/DataSave/GameData.h"
#include "serialization/Json.h"
#include "Scripts/GamePlay/GameStates/GameplayState.h"
#include "Scripts/GamePlay/GameStates/MainMenuState.h"
#include "Scripts/GamePlay/Messages/GameFailMessage.h"
#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "Scripts/GamePlay/Messages/MovementMessage.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/Models/PlayerStaticData.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/SO/GameDatabase.h"
#include "Scripts/GamePlay/SceneLoad/LoaderMediator.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "bus/GlobalMessagePipe.h"
#include "serialization/JsonSerializer.h"
#include "serialization/TextFile.h"

using namespace Quoril::DataSave;
using Gameplay::Models::PlayerRuntimeData;

namespace {

// A file that cannot be read gives an empty string.
std::string ReadAll(const std::filesystem::path& path) { return Engine::ReadTextFile(path).value_or(""); }

class Boot : public BootFixture {};

}  // namespace

TEST_F(Boot, FirstStartWritesTheSaveFromTheAuthoredValuesAndOpensTheMainMenu) {
    // Starts at a value the game does not set, so an activation that was never seen fails the
    // later check for 3.
    float damageWhenMenuActivated = -1.f;
    // Subscribed before the game starts, so that it records the damage at the moment the menu
    // activates and not some frames later.
    auto id = app.Scenes().sceneActivated.Add([&](Engine::Scene& scene) {
        if (scene.Name() == "MainMenu")
            damageWhenMenuActivated = Root().Resolve<PlayerRuntimeData>().Damage;
    });
    StartGame();
    ASSERT_TRUE(RunUntilScene("MainMenu")) << "boot did not reach the main menu";
    // The callback writes to a local of this test, while the application belongs to the fixture
    // and outlives the test body.
    id.Dispose();

    auto& data = Root().Resolve<GameData>();
    auto authored = app.GetService<Engine::ContentService>().Records().Get<GameData>("GameData");
    EXPECT_EQ(&data, authored.get()) << "the root registers the authored record itself";
    // Opening on the highest open level asks the save about every level, and the upgrade screen
    // about every upgrade, which lists them in memory; the file still holds the authored values.
    Engine::Json expected = Engine::ParseJson(Engine::JsonSerializer::WriteText(data));
    // Only these two lists are emptied in the expected copy, so any other difference between the
    // record in memory and the file still fails.
    expected["<PlayerProgressData>k__BackingField"]["LevelInfos"] = Engine::Json::array();
    expected["<PlayerUpgradeData>k__BackingField"]["upgrades"] = Engine::Json::array();
    EXPECT_EQ(Engine::ParseJson(ReadAll(SaveFile())), expected);
    EXPECT_EQ(app.TargetFrameRate(), 60);
    EXPECT_EQ(app.VSyncCount(), 0);
    // The start-up's own seed (damage 1) comes first; the menu's upgrade screen then writes the
    // stats between runs from the base values and the tables' first rows.
    EXPECT_EQ(damageWhenMenuActivated, 3.f) << "the upgrade screen seeds the run when the menu is built";

    auto& run = Root().Resolve<PlayerRuntimeData>();
    EXPECT_EQ(run.Damage, 3.f);
    EXPECT_EQ(run.Health, 50.f);
    EXPECT_EQ(run.MaxHealth, 50.f);
    EXPECT_EQ(run.CurrentHealth, 50.f);
    EXPECT_EQ(run.AttackTime, 0.5f);
    EXPECT_EQ(run.AttackRange, 3.4f);
    EXPECT_EQ(run.Armor, 1.f);
    EXPECT_EQ(run.CritChance, 0.f);
    EXPECT_EQ(run.CoolDown, 2.5f);
    EXPECT_EQ(run.TentacleCount, 1);
    EXPECT_EQ(run.ClawSize, 1.f);
    EXPECT_EQ(run.CurrentClawType, Gameplay::Controllers::ClawType::Claw);
}

TEST_F(Boot, TheRootRegistersTheApplicationServices) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("MainMenu"));
    auto& root = Root();
    auto& data = root.Resolve<GameData>();
    // The sections are parts of the one GameData and not copies, so a change made through either
    // is seen through the other.
    EXPECT_EQ(&root.Resolve<PlayerProgressData>(), &data.PlayerProgressData());
    EXPECT_EQ(&root.Resolve<PlayerUpgradeData>(), &data.PlayerUpgradeData());
    EXPECT_EQ(&root.Resolve<PlayerResourceData>(), &data.PlayerResourceData());
    EXPECT_EQ(&root.Resolve<SettingsData>(), &data.SettingsData());
    EXPECT_EQ(&root.Resolve<TutorialData>(), &data.TutorialData());

    auto database = app.GetService<Engine::ContentService>().Records().Get<Gameplay::SO::GameDatabase>("GameDatabase");
    EXPECT_EQ(&root.Resolve<Gameplay::SO::WaveDataHolder>(), &database->waveData);
    EXPECT_EQ(&root.Resolve<Gameplay::SO::PlayerStaticUpgradeData>(), &database->PlayerStaticUpgradeData());
    // Unlike the two records above, this one has its own address, so a later edit to the
    // database's record would not show here. The equal level count shows that the copy was filled.
    auto& names = root.Resolve<Gameplay::SO::LevelVisualData>();
    EXPECT_NE(&names, &database->LevelVisualData()) << "a value record is copied";
    EXPECT_EQ(names.LevelCount(), database->LevelVisualData().LevelCount());

    auto& overlay = root.Resolve<GamePlay::LoaderMediator>();
    // An interface part may lie at another address than the whole object, so the overlay is
    // converted first and like is compared with like.
    EXPECT_EQ(static_cast<GamePlay::ISplashMediator*>(&overlay), &root.Resolve<GamePlay::ISplashMediator>());
    // The root outlives single scenes, so an object it registers has to survive their unloading as
    // well.
    EXPECT_TRUE(overlay.gameObject().IsKeptAcrossLoads());
    EXPECT_EQ(root.Resolve<GamePlay::SceneLoader>().Mediator(), &overlay);
    EXPECT_EQ(&Engine::GlobalMessagePipe::Provider(), &root.Resolve<Engine::MessageBus>());

    auto* menu = ActiveScope<GamePlay::MainMenuState>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->ParentScope(), Engine::LifetimeScope::Root());
    // Two lifetimes side by side: the menu's scope gets its own scene loader, but it shares the
    // root's Bindings.
    EXPECT_NE(&menu->Resolver().Resolve<GamePlay::SceneLoader>(), &root.Resolve<GamePlay::SceneLoader>())
        << "one scene loader per scope";
    EXPECT_EQ(&menu->Resolver().Resolve<Gameplay::SO::Bindings>(), &root.Resolve<Gameplay::SO::Bindings>());
}

TEST_F(Boot, EachLevelGetsAFreshScopeWhileTheRunStateStays) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("MainMenu"));
    // Addresses taken in the main menu; each level's scope must resolve to the same objects.
    auto* data = &Root().Resolve<GameData>();
    auto* run = &Root().Resolve<PlayerRuntimeData>();
    auto* stats = &Root().Resolve<Gameplay::Models::PlayerStaticData>();
    auto* hub = &Root().Resolve<Gameplay::SO::Bindings>();

    // A handle can still be asked whether its object is alive after the scene has gone, which a
    // raw pointer cannot.
    Engine::Handle<Game::Reusable::ObjectPool> previousPool;
    Engine::Subscription previousBus;
    for (int visit = 0; visit < 2; ++visit) {
        auto load = Root().Resolve<GamePlay::SceneLoader>().LoadRemotableSceneAsync("Gameplay");
        // Waits for the load and not for the scene's name: on the second visit a scene called
        // "Gameplay" is already active, so waiting for the name would return at once.
        RunUntilDone(load);
        ASSERT_TRUE(load.IsSucceeded());
        auto* level = ActiveScope<GamePlay::GameplayState>();
        ASSERT_NE(level, nullptr);
        auto& scope = level->Resolver();
        EXPECT_EQ(&scope.Resolve<GameData>(), data);
        EXPECT_EQ(&scope.Resolve<PlayerRuntimeData>(), run);
        EXPECT_EQ(&scope.Resolve<Gameplay::Models::PlayerStaticData>(), stats);
        EXPECT_EQ(&scope.Resolve<Gameplay::SO::Bindings>(), hub);
        EXPECT_NE(&scope.Resolve<Engine::MessageBus>(), &Root().Resolve<Engine::MessageBus>());
        auto* pool = &scope.Resolve<Game::Reusable::ObjectPool>();
        EXPECT_GT(pool->CategoryCount(), 0);
        // The first visit has nothing to compare with; it only records its pool and bus for the
        // second.
        if (visit == 1) {
            EXPECT_FALSE(previousPool.IsAlive()) << "the first level's pool went with its scene";
            EXPECT_FALSE(previousBus.IsActive()) << "the first level's bus went with its scope";
        }
        previousPool = pool;
        // The empty handler is only a probe: the subscription shows whether the bus it was made on
        // is still there. It is replaced after the checks, which need the previous level's one.
        previousBus = scope.Resolve<Engine::ISubscriber<Gameplay::Messages::MovementMessage>>().Subscribe(
            [](const Gameplay::Messages::MovementMessage&) {});
    }
    // The second level is still loaded here, so its subscription ends by hand.
    previousBus.Dispose();
}

TEST_F(Boot, TheLevelsBusCarriesItsThreeMessages) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("MainMenu"));
    auto load = Root().Resolve<GamePlay::SceneLoader>().LoadRemotableSceneAsync("Gameplay");
    RunUntilDone(load);
    auto& scope = ActiveScope<GamePlay::GameplayState>()->Resolver();
    using namespace Gameplay::Messages;
    int wins = 0, asyncWins = 0, fails = 0, moves = 0, rootWins = 0;
    auto s1 = scope.Resolve<Engine::ISubscriber<GameWinMessage>>().Subscribe([&](const GameWinMessage&) { ++wins; });
    // Returns a finished task, so PublishAsync can complete on the spot and its result is checked
    // without stepping a frame.
    auto s2 = scope.Resolve<Engine::IAsyncSubscriber<GameWinMessage>>().Subscribe(
        [&](const GameWinMessage&, Engine::CancellationToken) {
            ++asyncWins;
            return Engine::Task<>::Completed();
        });
    auto s3 = scope.Resolve<Engine::ISubscriber<GameFailMessage>>().Subscribe([&](const GameFailMessage&) { ++fails; });
    auto s4 = scope.Resolve<Engine::ISubscriber<MovementMessage>>().Subscribe(
        [&](const MovementMessage& m) { moves += m.IsMoving ? 1 : 0; });
    // Listens for the same message type on the root's bus, to prove that nothing leaks upwards.
    auto s5 = Root().Resolve<Engine::MessageBus>().Subscriber<GameWinMessage>().Subscribe(
        [&](const GameWinMessage&) { ++rootWins; });

    auto published = scope.Resolve<Engine::IAsyncPublisher<GameWinMessage>>().PublishAsync(GameWinMessage{});
    EXPECT_TRUE(published.IsSucceeded());
    scope.Resolve<Engine::IPublisher<GameWinMessage>>().Publish(GameWinMessage{});
    scope.Resolve<Engine::IPublisher<GameFailMessage>>().Publish(GameFailMessage{});
    scope.Resolve<Engine::IPublisher<MovementMessage>>().Publish(MovementMessage(true));
    // The win message is published once each way. PublishAsync reaches only the async subscriber
    // and Publish only the plain one; if either reached both, a count would be 2.
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(asyncWins, 1);
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(rootWins, 0) << "the level's messages stay on the level's bus";
}

TEST_F(Boot, ALevelStartsTheHubFromTheSavedCoins) {
    // The save has to be in place before the game starts, and its folder does not exist yet in the
    // fresh data folder. It holds a single field, which is enough for the boot to reach the menu.
    std::filesystem::create_directories(SaveFile().parent_path());
    Engine::WriteFileAtomically(SaveFile(), R"({"<PlayerResourceData>k__BackingField":{"CoinCount":12.9}})");
    StartGame();
    ASSERT_TRUE(RunUntilScene("MainMenu"));
    auto& hub = Root().Resolve<Gameplay::SO::Bindings>();
    // Gives both progress values something to be reset from. The listeners are added afterwards,
    // so the list holds only what the level load raises.
    hub.UpdateLevelProgress(0.7f);
    hub.UpdatePerkProgress(0.4f);
    std::vector<std::string> raised;
    hub.OnCoinCountChanged.Add([&](int v) { raised.push_back("coins " + std::to_string(v)); }).Forget();
    hub.OnChangedLevelProgress.Add([&](float v) { raised.push_back("level " + std::to_string(v)); }).Forget();
    hub.OnChangedPerkProgress.Add([&](float v) { raised.push_back("perk " + std::to_string(v)); }).Forget();
    auto load = Root().Resolve<GamePlay::SceneLoader>().LoadRemotableSceneAsync("Gameplay");
    RunUntilDone(load);
    EXPECT_EQ(hub.CoinCount(), 12);
    EXPECT_EQ(hub.LevelProgress(), 0.f);
    EXPECT_EQ(hub.PerkProgress(), 0.f);
    // The order counts too: both progress resets come before the coins. The saved 12.9 arrives as
    // 12, and std::to_string prints floats with six decimals.
    EXPECT_EQ(raised, (std::vector<std::string>{"level 0.000000", "perk 0.000000", "coins 12"}));
}

// Converting a NaN or an out-of-range float straight to int is undefined in C++, so those inputs
// need results of their own. NaN gives 0, and 1e10, beyond the int maximum of 2147483647, gives
// that maximum. Negative values drop their fraction as well: -3.7 becomes -3, not -4.
TEST(CoinsForHub, TruncatesTowardZeroAndSaturates) {
    struct Case {
        float coins;
        int hub;
    } cases[] = {{12.9f, 12},
                 {-0.5f, 0},
                 {-3.7f, -3},
                 {std::nanf(""), 0},
                 {1e10f, std::numeric_limits<int>::max()},
                 {-1e10f, std::numeric_limits<int>::min()},
                 {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()}};
    for (const auto& c : cases) EXPECT_EQ(GamePlay::GameplayState::CoinsForHub(c.coins), c.hub) << c.coins;
}

TEST_F(Boot, AFaultyContentRecordStopsTheBootWithItsName) {
    auto& content = app.GetService<Engine::ContentService>();
    StartGame();
    // A content fault is found when "Startup" is built: the scene load fails and names it.
    auto records = content.Records().Get<Gameplay::SO::GameDatabase>("GameDatabase");
    // Edits the loaded record after the game is registered but before the first frame, which is
    // early enough because the check runs when "Startup" is built.
    records->waveData.Waves.front().PerkByXps.front().needXp = 0;
    // Thirty frames leave ample room, as a good boot reaches the menu in 4 (see the last test).
    EXPECT_FALSE(RunUntilScene("MainMenu", 30));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "record 'GameDatabase'"));
    // The log has to name the field as well as the record, so that the faulty entry can be found.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "needXp"));
}

TEST_F(Boot, ASaveWithANumberBeyondAnyRangeIsSetAsideAndTheBootGoesOn) {
    // Well-formed JSON, but 1e999 is beyond even a double, whose largest value is about 1.8e308.
    const std::string damaged = R"({"<PlayerResourceData>k__BackingField":{"CoinCount":1e999}})";
    std::filesystem::create_directories(SaveFile().parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // boot reads it.
    std::ofstream(SaveFile()) << damaged;
    StartGame();
    ASSERT_TRUE(RunUntilScene("MainMenu")) << "the boot stalled on the damaged save";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "is damaged"));
    EXPECT_EQ(Root().Resolve<GameData>().PlayerResourceData().CoinCount, 0.f);
    bool keptAside = false;
    // Looks for the old content in any other file of the folder, so the test does not depend on
    // the name the copy gets.
    for (const auto& entry : std::filesystem::directory_iterator(SaveFile().parent_path()))
        keptAside = keptAside || (entry.path() != SaveFile() && ReadAll(entry.path()) == damaged);
    EXPECT_TRUE(keptAside) << "the damaged file is kept beside the save";
}

TEST_F(Boot, AStartLevelGoesStraightIntoThatLevel) {
    GameBootOptions options;
    options.dataDir = dataDir.string();
    // Set through the options directly, because StartGame fills in only the data folder.
    options.startLevel = 3;
    RegisterGame(app, options);
    ASSERT_TRUE(RunUntilScene("Gameplay"));
    // The chosen level is also written to the player's progress.
    EXPECT_EQ(Root().Resolve<GameData>().PlayerProgressData().Level, 3);
    EXPECT_NE(ActiveScope<GamePlay::GameplayState>(), nullptr);
}

TEST_F(Boot, HeadlessBootTakesTheSameFramesHoweverFastTheDiskIs) {
    StartGame();
    // No waiting for the save thread here: the frames alone must carry the boot.
    int frames = 0;
    // The limit of 50 ends the test if the menu never comes; the exact count is checked
    // afterwards.
    while (frames < 50 && app.Scenes().ActiveScene().Name() != "MainMenu") {
        app.Step();
        ++frames;
    }
    // An exact number, so a start-up step that takes one more or one fewer frame shows up here.
    EXPECT_EQ(frames, 4) << "Startup, the missing-file check, the first write, then the main menu";
    EXPECT_TRUE(std::filesystem::exists(SaveFile()));
}
