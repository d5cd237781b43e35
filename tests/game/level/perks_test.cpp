/*
 * Checks perks from their offer rules up to their effect in a running level, and the loot that
 * pays for them. The first tests build perks and groups in memory and need no level. The rest load
 * one in which a fake perk screen replaces the shipped one: experience from loot fills a bar, a
 * full bar makes an offer, the screen sets its status to pending, and a picked perk waits until
 * that status shows it closed. Coins and dropped items run through the same loot controller and
 * are followed across frames, a win and a scene change.
 */
#include "LevelFixture.h"

#include <functional>
#include <map>
#include <set>

#include "Quoril/DataSave/PlayerResourceData.h"
#include "Scripts/GamePlay/Controllers/PerkController.h"
#include "Scripts/GamePlay/GameplayTaskHolder.h"
#include "Scripts/GamePlay/SO/LootHolder.h"
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/ClawUpgradePerkAction.h"
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/CooldownPerkAction.h"
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/DefencePerkAction.h"
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/HealthPerkAction.h"
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/TentacleUpgradePerkAction.h"
#include "Scripts/GamePlay/SO/PerkAction/ClawActions/ClawPerkAction.h"
#include "Scripts/GamePlay/SO/PerkAction/PoolItemAddActions/AddItemPerkAction.h"
#include "Scripts/GamePlay/SO/PerkGroupHolder.h"
#include "Scripts/GamePlay/UI/InGameView/IPerkView.h"
#include "Scripts/Utils/CultureInfo.h"
#include "physics/Rigidbody2D.h"

using namespace LevelTest;
using Gameplay::Controllers::ClawType;
using Gameplay::Controllers::PerkController;
using Gameplay::Models::PlayerRuntimeData;
using Gameplay::SO::PerkAction;
using Gameplay::SO::PerkByXp;
using Gameplay::SO::PerkGroupHolder;
namespace Basic = Gameplay::SO::BasicActions;

namespace {

// Cards show the current value in red and the gain or new value in green; these build the expected
// markup around a plain number.
std::string Red(const std::string& s) { return "<color=#FF0000>" + s + "</color>"; }
std::string Green(const std::string& s) { return "<color=#00FF00>" + s + "</color>"; }

// The id is set before the optional setup runs. T is named by the caller, which lets the setup be
// a lambda taking auto& and still reach the fields of the concrete perk.
template <class T>
std::shared_ptr<T> Make(const std::string& id, std::function<void(T&)> set = {}) {
    auto perk = std::make_shared<T>();
    perk->SetId(id);
    if (set) set(*perk);
    return perk;
}

// The baseline sits close to several limits: claw size 1.2 has one step of 0.1 left, and 2 of 3
// tentacle arms are in use. A case then needs to change just one or two fields to cross a limit.
PlayerRuntimeData Stats() {
    PlayerRuntimeData stats;
    stats.CoolDown = 2.5f;
    stats.Armor = 20.f;
    stats.ClawSize = 1.2f;
    stats.TentacleCount = 2;
    stats.TentacleArms = 3;
    stats.MaxHealth = 50.f;
    stats.CurrentHealth = 40.f;
    stats.CurrentClawType = ClawType::Claw;
    return stats;
}

// Builds a group as if it had been loaded: each reference gets the perk object along with its id,
// so the perks need their ids before they come here.
std::shared_ptr<PerkGroupHolder> Group(const std::string& id, const std::vector<std::shared_ptr<PerkAction>>& perks) {
    auto group = std::make_shared<PerkGroupHolder>();
    group->SetId(id);
    for (const auto& perk : perks) group->PerkActions.emplace_back(perk->Id(), perk);
    return group;
}

}  // namespace

// Each kind's offer rule and card text, read from the stats the card was built with.
TEST(PerkKinds, ValidityAndCardTexts) {
    using Claw = Gameplay::SO::ClawPerkAction;
    using AddItem = Gameplay::SO::AddItemPerkAction;
    // A factory, because the amount of the cut varies; the perks below with one fixed amount are
    // shared between rows.
    const auto cooldown = [](float d) {
        return Make<Basic::CooldownPerkAction>("cooldown", [d](auto& p) {
            p.decrease = d;
            p.infoText = "{0} > {1}";
        });
    };
    const auto defence = Make<Basic::DefencePerkAction>("defence", [](auto& p) {
        p.defenceAmount = 10.f;
        p.infoText = "armour {0}";
    });
    const auto heal = Make<Basic::HealthPerkAction>("heal", [](auto& p) {
        p.healthAmount = 30.f;
        p.infoText = "heal {0}";
    });
    const auto claw = Make<Basic::ClawUpgradePerkAction>("claw", [](auto& p) {
        p.increaseAmount = 0.1f;
        p.infoText = "{0} > {1}";
    });
    const auto arms = [](int more) {
        return Make<Basic::TentacleUpgradePerkAction>("arms", [more](auto& p) {
            p.increaseAmount = more;
            p.infoText = "{0} > {1}";
        });
    };
    const auto toTentacle = Make<Claw>("toTentacle", [](auto& p) {
        p.targetClawType = ClawType::Tentacle;
        p.infoText = "switch {0}";
    });
    const auto toClaw = Make<Claw>("toClaw", [](auto& p) { p.targetClawType = ClawType::Claw; });
    const auto items = Make<AddItem>("items", [](auto& p) {
        p.itemCountToAdd = 3;
        p.infoText = "{0} items";
    });

    // A row with an empty state runs on the baseline. Rows come in pairs around a limit: armour 90
    // + 10 = 100 is refused while 89.9 + 10 = 99.9 is allowed, and a cooldown of 0.5 cannot be cut
    // by 0.5 because nothing would remain.
    const struct Case {
        const char* what;
        std::shared_ptr<PerkAction> perk;
        std::function<void(PlayerRuntimeData&)> state;
        bool valid;
        std::string text;  // empty: not checked
    } cases[] = {
        {"cooldown 2.5 cut by 0.5", cooldown(0.5f), {}, true, Red("2.5") + " > " + Green("2.0")},
        {"cooldown equal to the cut", cooldown(0.5f), [](auto& s) { s.CoolDown = 0.5f; }, false, ""},
        {"armour 90 + 10", defence, [](auto& s) { s.Armor = 90.f; }, false, ""},
        {"armour 89.9 + 10", defence, [](auto& s) { s.Armor = 89.9f; }, true, "armour " + Green("%10")},
        {"heal at 40 of 50", heal, {}, true, "heal " + Green("+30")},
        {"heal at 0", heal, [](auto& s) { s.CurrentHealth = 0.f; }, true, ""},
        {"claw 1.2", claw, {}, true, Red("1.2") + " > " + Green("1.3")},
        {"claw 1.3", claw, [](auto& s) { s.ClawSize = 1.3f; }, false, ""},
        {"claw size with the tentacle", claw, [](auto& s) { s.CurrentClawType = ClawType::Tentacle; }, false, ""},
        {"arms 2 of 3", arms(1), [](auto& s) { s.CurrentClawType = ClawType::Tentacle; }, true,
         Red("2") + " > " + Green("3")},
        {"arms 3 of 3", arms(1),
         [](auto& s) {
             s.CurrentClawType = ClawType::Tentacle;
             // All three arms are in use, so 3 + 1 = 4 goes past the limit of 3.
             s.TentacleCount = 3;
         },
         false, ""},
        {"arms 3 of 4", arms(1),
         [](auto& s) {
             s.CurrentClawType = ClawType::Tentacle;
             s.TentacleCount = 3;
             // With four arms to fill, the same 3 + 1 = 4 just fits.
             s.TentacleArms = 4;
         },
         true, ""},
        {"arms 2 + 2 of 3", arms(2), [](auto& s) { s.CurrentClawType = ClawType::Tentacle; }, false, ""},
        {"arms with the claw", arms(1), {}, false, ""},
        {"to the tentacle from the claw", toTentacle, {}, true, "switch {0}"},
        {"to the tentacle from the tentacle", toTentacle, [](auto& s) { s.CurrentClawType = ClawType::Tentacle; },
         false, ""},
        {"to the claw from the claw", toClaw, {}, false, ""},
        {"to the claw from the tentacle", toClaw, [](auto& s) { s.CurrentClawType = ClawType::Tentacle; }, true, ""},
        {"three items", items, {}, true, Green("+3") + " items"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh stats for each row, so one row's change cannot leak into the next.
        PlayerRuntimeData stats = Stats();
        if (c.state) c.state(stats);
        EXPECT_EQ(c.perk->IsValid(stats), c.valid);
        // Shared perks keep the values of their last Initialize, so it has to run again before the
        // text is read.
        c.perk->Initialize(stats);
        if (!c.text.empty()) {
            EXPECT_EQ(c.perk->PerkInfo(), c.text);
        }
    }

    // Numbers follow the player's culture.
    Utils::CultureInfo comma;
    comma.decimalSeparator = ",";
    Utils::CultureInfo::SetCurrent(comma);
    PlayerRuntimeData stats = Stats();
    auto cut = cooldown(0.5f);
    cut->Initialize(stats);
    EXPECT_EQ(cut->PerkInfo(), Red("2,5") + " > " + Green("2,0"));
    // The current culture is global, so without this reset later tests would read numbers with a
    // comma.
    Utils::CultureInfo::SetCurrent(Utils::CultureInfo::Invariant());
}

TEST(PerkDraw, OnlyValidPerksInRandomOrderAndNeverMoreThanAreValid) {
    // Fifty draws miss one of the six orders with a chance below one in a thousand; the fixed seed
    // makes the result repeatable as well.
    Engine::Random::Seed(3);
    PlayerRuntimeData stats = Stats();
    std::vector<std::shared_ptr<PerkAction>> perks;
    for (int i = 0; i < 3; ++i) perks.push_back(Make<Basic::HealthPerkAction>("heal" + std::to_string(i)));
    // Invalid with the claw in use and a cooldown of 2.5.
    perks.push_back(Make<Basic::TentacleUpgradePerkAction>("arms"));
    perks.push_back(Make<Basic::CooldownPerkAction>("cut", [](auto& p) { p.decrease = 3.f; }));
    auto group = Group("five", perks);

    // Keeps whole draws as ordered lists, so the same three perks in another order count as a new
    // entry: 3 * 2 * 1 = 6.
    std::set<std::vector<PerkAction*>> orders;
    for (int draw = 0; draw < 50; ++draw) {
        auto drawn = group->GetRandomPerks(stats, 3);
        ASSERT_EQ(drawn.size(), 3u);
        // A set drops duplicates, so a perk drawn twice would leave fewer than three.
        EXPECT_EQ(std::set<PerkAction*>(drawn.begin(), drawn.end()).size(), 3u) << "no repeats";
        for (PerkAction* perk : drawn) EXPECT_TRUE(perk->IsValid(stats)) << perk->Id();
        orders.insert(drawn);
    }
    EXPECT_EQ(orders.size(), 6u) << "every order of the three comes up";

    // Cutting 2.5 from 2.5 leaves nothing, so this replacement is invalid too and two heals remain
    // valid out of five.
    perks[2] = Make<Basic::CooldownPerkAction>("cut2", [](auto& p) { p.decrease = 2.5f; });
    EXPECT_EQ(Group("two valid", perks)->GetRandomPerks(stats, 3).size(), 2u);
    EXPECT_TRUE(Group("none valid", {perks[3], perks[4]})->GetRandomPerks(stats, 3).empty());
    EXPECT_TRUE(Group("empty", {})->GetRandomPerks(stats, 3).empty());
    // The number asked for is a ceiling as well: two are valid here, but one is returned.
    EXPECT_EQ(Group("two asked", perks)->GetRandomPerks(stats, 1).size(), 1u);
}

TEST(PerkDraw, EachOfFourValidPerksComesFirstEquallyOften) {
    Engine::Random::Seed(11);
    PlayerRuntimeData stats = Stats();
    std::vector<std::shared_ptr<PerkAction>> perks;
    for (int i = 0; i < 4; ++i) perks.push_back(Make<Basic::HealthPerkAction>("heal" + std::to_string(i)));
    auto group = Group("four", perks);
    std::map<PerkAction*, int> first;
    // Each perk should lead about 1000 times. The tolerance of 12 percent is 120, over four
    // standard deviations of about 27, so an even shuffle passes and a clear bias does not.
    const int draws = 4000;
    for (int draw = 0; draw < draws; ++draw) ++first[group->GetRandomPerks(stats, 3).front()];
    // The loop below visits the perks found in the map, so one that never came first has to be
    // caught here.
    ASSERT_EQ(first.size(), 4u);
    for (auto& [perk, count] : first) EXPECT_NEAR(count, draws / 4, draws / 4 * 0.12) << perk->Id();
}

namespace {

// The perk screen as the player drives it: it remembers each offer, builds each card as the
// real screen does (Initialize first), stays open until Close, and passes a pick on.
class FakePerkView : public Gameplay::UI::InGameView::IPerkView {
public:
    // These three pointers are borrowed and stay null until LoadWith has built the level;
    // CreatePerks and Pick rely on them.
    Gameplay::GameplayTaskHolder* holder = nullptr;
    PerkController* perkController = nullptr;
    PlayerRuntimeData* stats = nullptr;
    std::vector<std::vector<PerkAction*>> offers;
    // One flat list over all offers, so the first card of a second offer follows the last card of
    // the first.
    std::vector<std::string> texts;

    void CreatePerks(const std::vector<PerkAction*>& perks) override {
        offers.push_back(perks);
        for (PerkAction* perk : perks) {
            perk->Initialize(*stats);
            texts.push_back(perk->PerkInfo());
        }
        // Pending is what marks the screen as open: loot gained from here on makes no new offer,
        // and picked perks wait.
        holder->PerkScreenStatus = Engine::TaskStatus::Pending;
    }
    // Chooses from the latest offer, so there must have been one; a card index out of range
    // throws. The screen stays open afterwards, and the test closes it when it wants the perk to
    // go on.
    void Pick(size_t card) { perkController->OnPerkSelected(offers.back().at(card)); }
    // Also stands for the end of the screen's first hide, which has to happen before any offer can
    // be made.
    void Close() { holder->PerkScreenStatus = Engine::TaskStatus::Succeeded; }
    bool IsOpen() const { return holder->PerkScreenStatus == Engine::TaskStatus::Pending; }
};

// Hands the level whichever view the test sets. Null stands for a user interface without a perk
// screen.
class FakeMediator : public Gameplay::UI::IGameplayUIMediator {
public:
    Gameplay::UI::InGameView::IPerkView* view = nullptr;
    Gameplay::UI::InGameView::IPerkView* PerkView() override { return view; }
};

// Loads levels whose thresholds and perks each test supplies, with the fake screen wired in. A
// test calls LoadWith, then view.Close to end the first hide, then Gain to earn experience and
// Pick to choose.
class Perks : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        // One wave whose only group waits out the test: nothing else happens on the field.
        world.waves->waves = {Wave(0.2f, 1.f, {{EnemyWaveType::Lvl1_Enemy_1, 1, 1000.f}}, false)};
        // Known starting stats, from which the expected values in the tests are worked out, such
        // as a cooldown of 2.5 - 0.5 = 2.0.
        world.runtime.CoolDown = 2.5f;
        world.runtime.ClawSize = 1.f;
        world.runtime.TentacleCount = 1;
        world.runtime.Armor = 20.f;
        mediator.view = &view;
        // Set before Load so the level is built with the fake mediator.
        world.mediator = &mediator;
        // Every progress value is kept, because one gain can report twice: the filled bar, then
        // the restart at zero.
        world.bindings.OnChangedPerkProgress.Add([this](float v) { bar.push_back(v); }).Forget();
    }
    // The level with these thresholds; the screen's build-time hide has not ended yet.
    void LoadWith(std::vector<std::pair<int, std::shared_ptr<PerkGroupHolder>>> thresholds,
                  std::function<void(Game::Reusable::ObjectPool&)> pool = {}) {
        // The thresholds belong to the wave data and are read by the level, so they are replaced
        // before Load.
        auto& levels = world.waveDataHolder.Waves[0].PerkByXps;
        levels.clear();
        for (auto& [need, group] : thresholds) {
            groups.push_back(group);
            levels.push_back({need, Engine::RecordRef<PerkGroupHolder>(group->Id(), group)});
        }
        Load(std::move(pool));
        // A fatal assertion inside Load returns from Load alone; without this check the lines
        // below would use a level that was not built.
        if (HasFatalFailure()) return;
        // The task holder and the perk controller belong to the level just built, so they have to
        // be fetched again after each Load.
        view.holder = &Resolver().Resolve<Gameplay::GameplayTaskHolder>();
        // The shipped perk screen ends its own build-time hide first; from then on the test's
        // screen stands in for it, its hide not yet ended.
        Gameplay::UI::InGameView::PerkView* shipped = LevelFixture::mediator->PerkView();
        ASSERT_TRUE(RunUntil([&] { return shipped->IsHidden(); }, 60));
        view.holder->PerkScreenStatus = Engine::TaskStatus::Pending;
        view.perkController = &Resolver().Resolve<PerkController>();
        view.stats = &world.runtime;
    }
    LootController& Loot() { return Resolver().Resolve<LootController>(); }
    // As a death in the level would: its tasks belong to the level scene.
    void Execute(Gameplay::SO::LootHolder& table, Engine::Vector3 at = {0.f, -4.f, 0.f}) {
        Engine::Application::OwnerScope owner(app, scene);
        Loot().ExecuteLoot(&table, at);
    }
    // A kill worth xp experience and nothing else.
    void Gain(int xp) {
        // Experience is counted during the call, so a test can check the bar and the offers on the
        // very next line, without stepping a frame.
        Gameplay::SO::LootHolder table;
        table.xp = xp;
        Execute(table);
    }
    void Pick(size_t card) {
        // The waiting perk task then belongs to the level scene, as with a real click.
        Engine::Application::OwnerScope owner(app, scene);
        view.Pick(card);
    }

    FakePerkView view;
    // Hides the base fixture's member of the same name, so the shipped mediator has to be written
    // as LevelFixture::mediator.
    FakeMediator mediator;
    std::vector<float> bar;
    std::vector<std::shared_ptr<PerkGroupHolder>> groups;
};

}  // namespace

// Walks one level through three offers with thresholds of 10 and 20, reading the bar after each
// gain. The bar holds experience divided by the current threshold and may pass 1 while an offer is
// held back.
TEST_F(Perks, EachThresholdOffersOnceTheBarRestartsAndTheLastThresholdRepeats) {
    auto heal = Make<Basic::HealthPerkAction>("heal", [](auto& p) { p.healthAmount = 5.f; });
    auto armour = Make<Basic::DefencePerkAction>("armour", [](auto& p) { p.defenceAmount = 1.f; });
    LoadWith({{10, Group("first", {heal})}, {20, Group("then", {armour})}});

    // 12 of 10 gives 1.2: the bar is over full, but the screen still counts as busy, so the
    // experience is kept.
    Gain(12);
    EXPECT_TRUE(view.offers.empty()) << "none before the screen's first hide has ended";
    EXPECT_FLOAT_EQ(bar.back(), 1.2f);
    view.Close();

    Gain(1);
    ASSERT_EQ(view.offers.size(), 1u) << "the next gain after the hide makes the offer";
    EXPECT_EQ(view.offers[0], std::vector<PerkAction*>{heal.get()});
    // This gain reported two values: 13 / 10 = 1.3, then the restart.
    EXPECT_FLOAT_EQ(bar[bar.size() - 2], 1.3f);
    EXPECT_FLOAT_EQ(bar.back(), 0.f) << "the extra experience is dropped";
    EXPECT_EQ(Loot().CurrentXp(), 0);

    // The threshold is now 20, so 25 gives 1.25, and it waits behind the open screen.
    Gain(25);
    EXPECT_EQ(view.offers.size(), 1u) << "no second screen while one is open";
    EXPECT_FLOAT_EQ(bar.back(), 1.25f);
    view.Close();
    Gain(1);
    ASSERT_EQ(view.offers.size(), 2u);
    EXPECT_EQ(view.offers[1], std::vector<PerkAction*>{armour.get()});
    view.Close();

    Gain(19);
    EXPECT_EQ(view.offers.size(), 2u);
    EXPECT_FLOAT_EQ(bar.back(), 0.95f) << "the last threshold (20) applies again";
    // 19 + 1 reaches 20 exactly, which is enough for an offer.
    Gain(1);
    EXPECT_EQ(view.offers.size(), 3u);
    // The index stays on the last threshold rather than running past the end of the list.
    EXPECT_EQ(Loot().TargetIndex(), 1);
    EXPECT_EQ(Loot().OffersMade(), 3);
}

TEST_F(Perks, AnOfferWithNoValidPerkShowsNothingPausesNothingAndTheNextThresholdApplies) {
    // The claw is already in use, and a cooldown of 2.5 cannot be cut by 5, so this first group
    // has nothing to offer.
    auto toClaw = Make<Gameplay::SO::ClawPerkAction>("toClaw", [](auto& p) { p.targetClawType = ClawType::Claw; });
    auto cut = Make<Basic::CooldownPerkAction>("cut", [](auto& p) { p.decrease = 5.f; });
    auto heal = Make<Basic::HealthPerkAction>("heal");
    LoadWith({{10, Group("nothing valid", {toClaw, cut})}, {5, Group("heal", {heal})}});
    view.Close();

    Gain(10);
    EXPECT_TRUE(view.offers.empty());
    // Had the status been set to pending here, no screen would exist to close it and later offers
    // would be blocked.
    EXPECT_FALSE(view.IsOpen());
    EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 1.f);
    EXPECT_FLOAT_EQ(bar.back(), 0.f);
    // The empty offer still uses up its threshold, so the next one needs 5 rather than 10.
    EXPECT_EQ(Loot().TargetIndex(), 1);
    Gain(5);
    ASSERT_EQ(view.offers.size(), 1u);
    EXPECT_EQ(view.offers[0].front(), heal.get());
}

TEST_F(Perks, ALevelWithoutAPerkScreenOffersNothingAndPlaysOn) {
    mediator.view = nullptr;  // the level's UI has no perk screen
    auto heal = Make<Basic::HealthPerkAction>("heal");
    LoadWith({{10, Group("heal", {heal})}});
    // 30 of 10 gives 3.0. The status is still pending from LoadWith, so the bar grows without
    // restarting.
    Gain(30);
    EXPECT_FLOAT_EQ(bar.back(), 3.f) << "nothing ever hides a screen that is not there";
    // Even with the status cleared the offer finds no screen, and the bar restarts.
    view.Close();
    Gain(1);
    EXPECT_FLOAT_EQ(bar.back(), 0.f);
    // Thresholds that find no screen are not counted as offers.
    EXPECT_EQ(Loot().OffersMade(), 0);
    RunSeconds(0.5);
    EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 1.f);
}

// Each pick carries its own perk: a second offer picked while the first pick still waits
// for its turn does not replace it.
TEST_F(Perks, TwoQuickSelectionsApplyEachPickedPerkOnce) {
    // Cuts of different sizes tell the two picks apart: applying the second one twice would give
    // 2.0 by the end, not 1.75.
    auto bigCut = Make<Basic::CooldownPerkAction>("bigCut", [](auto& p) { p.decrease = 0.5f; });
    auto smallCut = Make<Basic::CooldownPerkAction>("smallCut", [](auto& p) { p.decrease = 0.25f; });
    LoadWith({{10, Group("big", {bigCut})}, {10, Group("small", {smallCut})}});
    view.Close();
    auto& perks = Resolver().Resolve<PerkController>();

    Gain(10);
    Pick(0);
    // The screen is still open, so this time does not count towards the pick's wait.
    RunSeconds(0.3);
    view.Close();
    RunSeconds(0.05);
    EXPECT_FLOAT_EQ(world.runtime.CoolDown, 2.5f) << "the first pick is still in its 0.1 s wait";
    Gain(10);
    ASSERT_EQ(view.offers.size(), 2u);
    Pick(0);
    // Now 0.15 s after the close, past the physics step, the 0.1 s wait and the perk's 5 ms, about
    // 0.125 s together.
    RunSeconds(0.1);
    EXPECT_FLOAT_EQ(world.runtime.CoolDown, 2.0f) << "the first pick ran while the second screen is open";
    view.Close();
    RunSeconds(0.5);
    // 2.0 - 0.25: the second pick applied its own cut on top of the first.
    EXPECT_FLOAT_EQ(world.runtime.CoolDown, 1.75f);
    EXPECT_EQ(perks.SelectionsStarted(), 2);
    EXPECT_EQ(perks.PerksExecuted(), 2);
}

TEST_F(Perks, APickRunsAPhysicsStepAndATenthOfASecondAfterTheScreenHasClosed) {
    auto heal = Make<Basic::HealthPerkAction>("heal", [](auto& p) {
        p.healthAmount = 30.f;
        p.infoText = "{0}";
    });
    LoadWith({{10, Group("heal", {heal})}});
    world.runtime.CurrentHealth = 40.f;
    view.Close();
    Gain(10);
    // The card promises the full 30, although just 10 fit below the maximum of 50.
    EXPECT_EQ(view.texts.at(0), Green("+30"));
    Pick(0);
    RunSeconds(1.0);
    EXPECT_FLOAT_EQ(world.runtime.CurrentHealth, 40.f) << "nothing while the screen is open";
    view.Close();
    // Time is measured from the close, not from the pick a second earlier.
    const double closed = Now();
    ASSERT_TRUE(RunUntil([&] { return world.runtime.CurrentHealth != 40.f; }, 60));
    EXPECT_FLOAT_EQ(world.runtime.CurrentHealth, 50.f) << "up to the maximum, not 70";
    // A physics step, 0.1 s, the perk's 5 ms, the heal's own 0.1 s.
    EXPECT_NEAR(Now() - closed, 0.02 + 0.1 + 0.005 + 0.1, 2.0 / 60);

    // A direct call skips the screen and the perk's own waits, leaving the heal's 0.1 s, and shows
    // that health can rise from zero.
    world.runtime.CurrentHealth = 0.f;
    {
        Engine::Application::OwnerScope owner(app, scene);
        Resolver().Resolve<PerkController>().AddHealth(30.f);
    }
    RunSeconds(0.15);
    EXPECT_FLOAT_EQ(world.runtime.CurrentHealth, 30.f);
}

TEST_F(Perks, TheStatPerksChangeTheirStatAndTellTheirListeners) {
    // The empty group keeps the loot side quiet; the level is needed for its perk controller.
    LoadWith({{10, Group("none", {})}});
    auto& perks = Resolver().Resolve<PerkController>();
    int clawEvents = 0, armEvents = 0, armourEvents = 0;
    world.runtime.OnClawSizeChanged.Add([&] { ++clawEvents; }).Forget();
    world.runtime.OnTentacleCountChanged.Add([&] { ++armEvents; }).Forget();
    world.runtime.OnArmorChanged.Add([&] { ++armourEvents; }).Forget();
    auto claw = Make<Basic::ClawUpgradePerkAction>("claw", [](auto& p) { p.increaseAmount = 0.1f; });
    auto arms = Make<Basic::TentacleUpgradePerkAction>("arms");
    auto armour = Make<Basic::DefencePerkAction>("armour", [](auto& p) { p.defenceAmount = 10.f; });
    std::vector<Engine::Task<>> runs;
    // Executing the perks directly leaves out the wait for the perk screen, so just their own
    // delays remain.
    for (PerkAction* perk : std::initializer_list<PerkAction*>{claw.get(), arms.get(), armour.get()}) {
        perk->Initialize(world.runtime);
        Engine::Application::OwnerScope owner(app, scene);
        runs.push_back(perk->Execute(perks));
    }
    // Claw size and arm count change inside Execute, before any frame is stepped: 1 + 0.1 and 1 +
    // 1.
    EXPECT_FLOAT_EQ(world.runtime.ClawSize, 1.1f);
    EXPECT_EQ(world.runtime.TentacleCount, 2);
    EXPECT_EQ(clawEvents, 1);
    EXPECT_EQ(armEvents, 1);
    RunSeconds(0.05);
    // The perks' tasks end after a few milliseconds without waiting for the armour, so a finished
    // task does not mean the stat has changed.
    for (auto& run : runs) EXPECT_TRUE(run.IsDone());
    EXPECT_FLOAT_EQ(world.runtime.Armor, 20.f) << "the armour lands after its own 0.1 s";
    RunSeconds(0.1);
    EXPECT_FLOAT_EQ(world.runtime.Armor, 30.f);
    EXPECT_EQ(armourEvents, 1);
}

TEST_F(Perks, TheAddItemPerkDropsItsItemsOnePerFrameAfterTheScreenHasClosed) {
    auto items = Make<Gameplay::SO::AddItemPerkAction>("items", [](auto& p) {
        p.itemTypeToAdd = Gameplay::Behaviours::ItemType::Attack;
        p.itemCountToAdd = 3;
    });
    LoadWith({{10, Group("items", {items})}},
             [](Game::Reusable::ObjectPool& pool) { pool.itemsToPool.push_back({Engine::TemplateRef("items/Attack_0"), 3, true}); });
    auto* pool = scene->FindComponent<Game::Reusable::ObjectPool>();
    // Counts pooled copies that are switched on; those still waiting in the pool are inactive.
    auto active = [&] {
        size_t n = 0;
        for (Engine::GameObject* g : pool->GetAllPooledObjects(Engine::TemplateRef("items/Attack_0"))) n += g->ActiveSelf();
        return n;
    };
    // This close ends the first hide so that the offer can be made; the one after the pick lets
    // the perk run.
    view.Close();
    Gain(10);
    Pick(0);
    view.Close();
    ASSERT_TRUE(RunUntil([&] { return active() > 0; }, 30));
    std::vector<size_t> perFrame{active()};
    // Three more samples after the first: two for the remaining items and one to show that no
    // fourth item follows.
    for (int i = 0; i < 3; ++i) {
        app.Step();
        perFrame.push_back(active());
    }
    EXPECT_EQ(perFrame, (std::vector<size_t>{1, 2, 3, 3}));
}

// The end screens read the coin count when the level ends: the coins of a kill whose tokens
// are still on their way are in it, and are not added a second time when the tokens land.
TEST_F(Perks, CoinsStillInFlightWhenTheLevelIsWonAreCountedBeforeTheEndScreenReadsThem) {
    // Replaces the quiet wave from SetUp with an enemy that comes at once, which has to happen
    // before the level is built.
    world.waves->waves = {Wave(0.2f, 1.f, {{EnemyWaveType::Lvl1_Enemy_1, 1, 0.f}}, false)};
    auto& coins = world.gameData.PlayerResourceData().CoinCount;
    // A starting amount with a fraction shows both that earned coins are added to it and how the
    // displayed count is rounded.
    coins = 10.5f;
    // A value no coin count can have, so a handler that never ran would be noticed.
    float seenByEndScreen = -1.f;
    // Subscribed before the level is built, so it hears the message before the loot controller's
    // handler on the same channel.
    auto endScreen = world.bus.Broker<GameWinMessage>().Subscribe([&](const GameWinMessage&) { seenByEndScreen = coins; });
    LoadWith({{10, Group("none", {})}});
    ASSERT_TRUE(RunUntil([&] { return driver->EnemiesSpawned() == 1 && !Alive().empty(); }));
    Enemy* enemy = Alive().front();
    ASSERT_TRUE(enemy->LootHolder());
    const int earned = enemy->LootHolder()->coinCount;
    ASSERT_GT(earned, 0);
    Kill(enemy);
    // The coins are on their way as tokens and not yet part of the player's total.
    EXPECT_EQ(Loot().CoinsInFlight(), earned);
    ASSERT_TRUE(RunUntil([&] { return driver->LevelOutcome() == WaveController::Outcome::Won; }, 60));
    EXPECT_EQ(Loot().CoinsInFlight(), 0) << "won before the tokens arrived";
    EXPECT_FLOAT_EQ(seenByEndScreen, 10.5f + static_cast<float>(earned));
    // The displayed count drops the fraction: with 3 coins earned, 13.5 shows as 13.
    EXPECT_EQ(world.bindings.CoinCount(), static_cast<int>(10.5f + static_cast<float>(earned)));
    RunSeconds(2.0);
    EXPECT_FLOAT_EQ(coins, 10.5f + static_cast<float>(earned)) << "not again when the tokens land";
    EXPECT_EQ(Loot().CoinsEarned(), earned);
}

// Drops two items from one kill and follows them from the place of death to their landing. Their
// bodies are switched off during the jump, so the physics does not pull them off course.
TEST_F(Perks, KillsDropTheirItemsWhichJumpIntoTheItemArea) {
    LoadWith({{10, Group("none", {})}},
             [](Game::Reusable::ObjectPool& pool) { pool.itemsToPool.push_back({Engine::TemplateRef("items/Attack_0"), 2, true}); });
    auto* pool = scene->FindComponent<Game::Reusable::ObjectPool>();
    Gameplay::SO::LootHolder table;
    // Two items of the attack kind at level 0, which matches the pooled items/Attack_0 template.
    table.LootItems = {{Gameplay::Behaviours::ItemType::Attack, 2, 0}};
    const Engine::Vector3 p{2.f, -4.f, 0.f};
    Execute(table, p);
    auto placed = [&] {
        std::vector<Engine::GameObject*> out;
        for (Engine::GameObject* g : pool->GetAllPooledObjects(Engine::TemplateRef("items/Attack_0")))
            if (g->ActiveSelf()) out.push_back(g);
        return out;
    };
    ASSERT_TRUE(RunUntil([&] { return placed().size() == 2; }, 5));
    for (Engine::GameObject* item : placed()) {
        EXPECT_LE(std::fabs(item->transform().Position().x - p.x), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(item->transform().Position().y - p.y), 0.5f + 1e-5f);
        // An unsimulated body marks an item as still jumping; the wait below ends once both are
        // simulated again.
        EXPECT_FALSE(item->GetComponent<Engine::Rigidbody2D>()->Simulated());
    }
    ASSERT_TRUE(RunUntil(
        [&] {
            for (Engine::GameObject* item : placed())
                if (!item->GetComponent<Engine::Rigidbody2D>()->Simulated()) return false;
            return true;
        },
        120));
    // The items started near y = -4, so a height within 1 of 4 shows that they were carried up.
    for (Engine::GameObject* item : placed()) EXPECT_NEAR(item->transform().Position().y, 4.f, 1.f + 1e-4f);
}

TEST_F(Perks, ADropWithoutATemplateIsLoggedAndLeavesNothingFrozen) {
    LoadWith({{10, Group("none", {})}},
             [](Game::Reusable::ObjectPool& pool) { pool.itemsToPool.push_back({Engine::TemplateRef("items/Attack_0"), 2, true}); });
    auto* pool = scene->FindComponent<Game::Reusable::ObjectPool>();
    Gameplay::SO::LootHolder table;
    table.coinCount = 1;
    table.xp = 2;
    // The first entry has a pooled template and the second has none, so the drop fails after one
    // item has already been placed.
    table.LootItems = {{Gameplay::Behaviours::ItemType::Attack, 1, 0}, {Gameplay::Behaviours::ItemType::Lobster, 1, 7}};
    Execute(table);
    // Checked before any frame runs, so the failing drop cannot cost the player the experience.
    EXPECT_EQ(Loot().CurrentXp(), 2) << "the death's experience is counted first";
    RunSeconds(0.2);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "kind 19 level 7"));
    std::vector<Engine::GameObject*> placed;
    for (Engine::GameObject* g : pool->GetAllPooledObjects(Engine::TemplateRef("items/Attack_0")))
        if (g->ActiveSelf()) placed.push_back(g);
    ASSERT_EQ(placed.size(), 1u) << "what was placed stays";
    // The jump never starts, so the body has to be switched back on or the item would hang in the
    // air.
    EXPECT_TRUE(placed[0]->GetComponent<Engine::Rigidbody2D>()->Simulated()) << "and falls where it is";
    RunSeconds(2.0);
    // The coin token still lands, so the failed item does not stop the rest of the loot.
    EXPECT_EQ(Loot().CoinsEarned(), 1);
}

TEST_F(Perks, CoinsInFlightWhenTheLevelIsLeftAreStillThePlayers) {
    auto& coins = world.gameData.PlayerResourceData().CoinCount;
    LoadWith({{10, Group("none", {})}});
    Gameplay::SO::LootHolder table;
    table.coinCount = 3;
    Execute(table);
    // Long enough for the tokens to be under way but too short for them to land, so the total is
    // still 0.
    RunSeconds(0.2);
    ASSERT_FLOAT_EQ(coins, 0.f);
    app.Scenes().RegisterBuiltInScene("Elsewhere", [](Engine::Scene&) {});
    app.Scenes().LoadScene("Elsewhere", Engine::SceneSource::BuiltIn);
    // The scene change takes place during this step, and the old level hands over its coins as it
    // goes.
    app.Step();
    ASSERT_EQ(app.Scenes().ActiveScene().Name(), "Elsewhere");
    EXPECT_FLOAT_EQ(coins, 3.f);
    // Well past the time a token needs to land, which would show a second payment as 6 instead of
    // 3.
    RunSeconds(2.0);
    EXPECT_FLOAT_EQ(coins, 3.f);
}
