#include <gtest/gtest.h>

#include <string>

#include "Quoril/DataSave/PlayerResourceData.h"
#include "Quoril/DataSave/PlayerUpgradeData.h"
#include "Quoril/UIParticle/UIParticleVisualElement.h"
#include "Scripts/GamePlay/Controllers/CharacterVisualController.h"
#include "Scripts/GamePlay/Controllers/ClawController.h"
#include "Scripts/GamePlay/Controllers/Collectors/Claw.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/UI/MainMenuView/HomeView.h"
#include "Scripts/GamePlay/UI/MainMenuView/MenuBarController.h"
#include "Scripts/GamePlay/UI/MainMenuView/OptionBarView.h"
#include "Scripts/GamePlay/UI/MainMenuView/UpgradeView.h"
#include "game/menu/MenuFixture.h"
#include "serialization/Json.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/UIEvents.h"

using Gameplay::Models::PlayerRuntimeData;
using Gameplay::UI::MainMenuViews::CharacterUpgradeElement;
using Gameplay::UI::MainMenuViews::UpgradeView;
using Quoril::DataSave::UpgradeType;

namespace {

constexpr const char* TutorialDone = R"(,"<TutorialData>k__BackingField":{"IsCompleted":true,"Section":2})";

std::string Coins(float coins) {
    return ",\"<PlayerResourceData>k__BackingField\":{\"CoinCount\":" + std::to_string(coins) + "}";
}

bool Active(const CharacterUpgradeElement& e) {
    return e.IsUpgradeable() && e.Root()->HasClass(CharacterUpgradeElement::_activeClassName) &&
           !e.Root()->HasClass(CharacterUpgradeElement::_deactiveClassName);
}

bool Inactive(const CharacterUpgradeElement& e) {
    return !e.IsUpgradeable() && e.Root()->HasClass(CharacterUpgradeElement::_deactiveClassName) &&
           !e.Root()->HasClass(CharacterUpgradeElement::_activeClassName);
}

}  // namespace

// The upgrade tab of a booted menu, on the real upgrade tables.
class UpgradeFixture : public MenuFixture {
protected:
    void OpenUpgrades(const std::string& sections) {
        SeedSave(R"({"Level":0,"LevelInfos":[]})", sections + TutorialDone);
        OpenMenu();
        Tap(*menu->MenuBar()->UpgradeButton());
        view = menu->UpgradeView();
        ASSERT_FALSE(view->IsHidden());
    }
    float CoinCount() { return Root().Resolve<Quoril::DataSave::PlayerResourceData>().CoinCount; }
    int Level(UpgradeType type) { return Root().Resolve<Quoril::DataSave::PlayerUpgradeData>().GetUpgradeInfo(type).UpgradeLevel; }
    PlayerRuntimeData& Run() { return Root().Resolve<PlayerRuntimeData>(); }
    // The saved level of a kind, or -1 when the file lists none.
    int SavedLevel(const Engine::Json& save, UpgradeType type) {
        for (const auto& u : save["<PlayerUpgradeData>k__BackingField"]["upgrades"])
            if (u["UpgradeType"] == static_cast<int>(type)) return u["UpgradeLevel"];
        return -1;
    }
    Engine::Json SavedFile() { return Engine::ParseJson(ReadFile(SaveFile())); }
    void Finish() { RunUntilDone(view->LastPurchase()); }
    void ExpectTheLevelStartsWithTheAuthoredStats() {
        ASSERT_TRUE(RunUntilScene("Gameplay"));
        auto* tools = app.Scenes().ActiveScene().FindComponent<Gameplay::Controllers::ClawController>();
        ASSERT_TRUE(tools);
        for (int i = 0; i < 600 && (!tools->CurrentClaw() || tools->IsCatching()); ++i) Frames(1);
        const PlayerRuntimeData& run = Run();
        EXPECT_FLOAT_EQ(run.ClawSize, 1.f);
        EXPECT_FLOAT_EQ(run.CoolDown, 2.5f);
        EXPECT_EQ(run.TentacleCount, 1);
        EXPECT_FLOAT_EQ(run.Damage, 3.f);
        EXPECT_FLOAT_EQ(run.MaxHealth, 50.f);
        EXPECT_FLOAT_EQ(run.Armor, 1.f);
        EXPECT_FLOAT_EQ(run.AttackTime, 0.5f);
        EXPECT_FLOAT_EQ(run.AttackRange, 3.4f);
        EXPECT_FLOAT_EQ(run.CritChance, 0.f);
        EXPECT_FLOAT_EQ(tools->GetClaw()->CurrentClawSize(), 1.f) << "the claw takes its size at the start";
    }

    UpgradeView* view = nullptr;
};

// Each button, tapped: its price leaves the coins, its level goes up, the hub and the coin bar
// show the whole coins, the save holds both, and once it has, the next run's stats follow. The
// next level then starts with them.
TEST_F(UpgradeFixture, BuyingEachUpgradeSpendsItsPriceSavesItAndSetsTheNextRunsStats) {
    OpenUpgrades(Coins(1000.75f));
    auto* hero = app.Scenes().ActiveScene().FindComponent<Gameplay::Controllers::CharacterVisualController>();
    ASSERT_TRUE(hero && hero->model.Get());
    EXPECT_TRUE(hero->model->ActiveSelf()) << "the hero stands with the upgrade tab";

    struct Buy {
        const char* name;
        CharacterUpgradeElement& element;
        UpgradeType type;
        float coinsAfter;
        const char *now, *next, *nextPrice;
        float PlayerRuntimeData::*stat;
        float statAfter;
    };
    const Buy buys[] = {
        {"health", view->HealthElement(), UpgradeType::Health, 950.75f, "60.0", "70.0", "100", &PlayerRuntimeData::MaxHealth, 60.f},
        {"attack", view->AttackElement(), UpgradeType::Attack, 900.75f, "4.0", "5.0", "100", &PlayerRuntimeData::Damage, 4.f},
        {"defence", view->DefenseElement(), UpgradeType::Defence, 860.75f, "2.0", "3.0", "80", &PlayerRuntimeData::Armor, 2.f},
    };
    for (const Buy& b : buys) {
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(Active(b.element));
        EXPECT_EQ(b.element.LevelLabel()->Text(), "Lvl.1");
        Tap(*b.element.Root());
        EXPECT_FLOAT_EQ(CoinCount(), b.coinsAfter);
        EXPECT_EQ(Level(b.type), 1);
        const int whole = static_cast<int>(b.coinsAfter);
        EXPECT_EQ(Root().Resolve<Gameplay::SO::Bindings>().CoinCount(), whole);
        EXPECT_EQ(menu->OptionBarView()->CoinLabel()->Text(), std::to_string(whole));
        EXPECT_EQ(b.element.LevelLabel()->Text(), "Lvl.2");
        EXPECT_EQ(b.element.CurrentValueLabel()->Text(), b.now);
        EXPECT_EQ(b.element.ValueLabel()->Text(), b.next);
        EXPECT_EQ(b.element.PriceLabel()->Text(), b.nextPrice);
        Frames(2);
        EXPECT_TRUE(Displayed(b.element.Particle())) << "the button's own burst";
        Finish();
        const Engine::Json saved = SavedFile();
        EXPECT_EQ(SavedLevel(saved, b.type), 1);
        EXPECT_FLOAT_EQ(saved["<PlayerResourceData>k__BackingField"]["CoinCount"].get<float>(), b.coinsAfter);
        EXPECT_FLOAT_EQ(Run().*b.stat, b.statAfter);
    }
    EXPECT_FLOAT_EQ(Run().Health, 60.f);
    EXPECT_FLOAT_EQ(Run().CurrentHealth, 60.f);
    Frames(70);
    for (const Buy& b : buys) EXPECT_FALSE(Displayed(b.element.Particle())) << b.name << ": a second, then gone";

    Tap(*menu->MenuBar()->HomeButton());
    EXPECT_FALSE(hero->model->ActiveSelf());
    menu->HomeView()->OnPlay();
    ASSERT_TRUE(RunUntilScene("Gameplay"));
    EXPECT_FLOAT_EQ(Run().MaxHealth, 60.f);
    EXPECT_FLOAT_EQ(Run().Damage, 4.f);
    EXPECT_FLOAT_EQ(Run().Armor, 2.f);
    EXPECT_FLOAT_EQ(Run().ClawSize, 1.f);
}

// With 50 coins every next price (50, 50, 40) is covered, equal included, and the red dot on the
// tab swings; after the defence the 10 left cover nothing: every button is off, the dot hides,
// and taps on a button or on a label inside it buy nothing and save nothing.
TEST_F(UpgradeFixture, ABuyThatTheCoinsDoNotCoverIsRefused) {
    OpenUpgrades(Coins(50.f));
    for (auto& e : view->Elements()) EXPECT_TRUE(Active(*e));
    auto* dot = view->RedDot();
    EXPECT_TRUE(Displayed(dot));
    int swings = 0;
    bool yoyo = dot->HasClass(UpgradeView::RedDotYoyoClass);
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        if (dot->HasClass(UpgradeView::RedDotYoyoClass) != yoyo) {
            yoyo = !yoyo;
            ++swings;
        }
    }
    EXPECT_GE(swings, 2) << "the dot swings while something can be bought";

    Tap(*view->DefenseElement().Root());
    Finish();
    EXPECT_FLOAT_EQ(CoinCount(), 10.f);
    for (auto& e : view->Elements()) EXPECT_TRUE(Inactive(*e));
    EXPECT_FALSE(Displayed(dot));
    const std::string before = ReadFile(SaveFile());

    CharacterUpgradeElement& attack = view->AttackElement();
    Tap(*attack.Root());
    Engine::UI::ClickEvent click;
    attack.LevelLabel()->SendEvent(click);
    view->OnUpgradeClicked(attack);
    Finish();
    Frames(3);
    EXPECT_FLOAT_EQ(CoinCount(), 10.f);
    EXPECT_EQ(Level(UpgradeType::Attack), 0);
    EXPECT_EQ(attack.LevelLabel()->Text(), "Lvl.1");
    EXPECT_EQ(attack.PriceLabel()->Text(), "50");
    EXPECT_EQ(ReadFile(SaveFile()), before);
    EXPECT_FLOAT_EQ(Run().Damage, 3.f);
}

// A level at the table's last row, or a saved one past it, shows "Max" with the top value and
// takes no click; the run reads the top row. The one below the top buys its way up to it.
TEST_F(UpgradeFixture, TheTopLevelShowsMaxAndBuysNothing) {
    OpenUpgrades(Coins(5000.f) + R"(,"<PlayerUpgradeData>k__BackingField":{"upgrades":[)"
                 R"({"UpgradeType":3,"UpgradeLevel":9},{"UpgradeType":1,"UpgradeLevel":15},)"
                 R"({"UpgradeType":2,"UpgradeLevel":8}]})");
    struct Top {
        const char* name;
        CharacterUpgradeElement& element;
        const char* value;
    };
    for (const Top& t : {Top{"health", view->HealthElement(), "220"}, Top{"attack past the table", view->AttackElement(), "22"}}) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.element.LevelLabel()->Text(), "Max");
        EXPECT_EQ(t.element.ValueLabel()->Text(), t.value);
        EXPECT_EQ(t.element.PriceLabel()->Text(), "Max");
        EXPECT_TRUE(Inactive(t.element));
        Tap(*t.element.Root());
    }
    EXPECT_FLOAT_EQ(CoinCount(), 5000.f);
    EXPECT_EQ(Level(UpgradeType::Attack), 15);
    EXPECT_FLOAT_EQ(Run().MaxHealth, 220.f);
    EXPECT_FLOAT_EQ(Run().Damage, 22.f);

    CharacterUpgradeElement& defence = view->DefenseElement();
    EXPECT_EQ(defence.LevelLabel()->Text(), "Lvl.9");
    EXPECT_EQ(defence.PriceLabel()->Text(), "1300");
    Tap(*defence.Root());
    Finish();
    EXPECT_EQ(defence.LevelLabel()->Text(), "Max");
    EXPECT_EQ(defence.ValueLabel()->Text(), "10");
    EXPECT_TRUE(Inactive(defence));
    view->OnUpgradeClicked(defence);
    EXPECT_FLOAT_EQ(CoinCount(), 3700.f);
    EXPECT_EQ(Level(UpgradeType::Defence), 9);
    EXPECT_FLOAT_EQ(Run().Armor, 10.f);
}

// A save that fails keeps the purchase in memory, the stats still follow it, and the file keeps
// its old coins and level together until a later save writes both.
TEST_F(UpgradeFixture, AFailedSaveKeepsThePurchaseAndTheNextSaveWritesIt) {
    OpenUpgrades(Coins(100.f));
    std::filesystem::remove(SaveFile());
    std::filesystem::create_directories(SaveFile() / "in-the-way");
    Tap(*view->HealthElement().Root());
    Finish();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Failed to save"));
    EXPECT_FLOAT_EQ(CoinCount(), 50.f);
    EXPECT_EQ(Level(UpgradeType::Health), 1);
    EXPECT_FLOAT_EQ(Run().MaxHealth, 60.f) << "the stats follow a save that failed as well";

    std::filesystem::remove_all(SaveFile());
    SaveNow();
    const Engine::Json saved = SavedFile();
    EXPECT_EQ(SavedLevel(saved, UpgradeType::Health), 1);
    EXPECT_FLOAT_EQ(saved["<PlayerResourceData>k__BackingField"]["CoinCount"].get<float>(), 50.f);
}

// A fresh save starts its first level with the authored stats between runs, whether the level is
// opened from the menu or straight from the start; critical chance is never written.
TEST_F(UpgradeFixture, AFreshSaveStartsALevelFromTheMenuWithTheAuthoredStats) {
    OpenMenu();
    menu->HomeView()->OnPlay();
    ExpectTheLevelStartsWithTheAuthoredStats();
}

TEST_F(UpgradeFixture, AFreshSaveStartsALevelOpenedWithoutTheMenuWithTheAuthoredStats) {
    GameBootOptions options;
    options.dataDir = dataDir.string();
    options.startLevel = 0;
    RegisterGame(app, options);
    ExpectTheLevelStartsWithTheAuthoredStats();
}
