/*
 * Checks the way game data reaches the disk and returns: saving, loading, setting damaged files
 * aside, clearing stale temporaries and deleting. Most tests share a fixture that holds an
 * application, a data folder of its own and a log capture. A save or load hands back a task, which
 * finishes as frames are stepped, so a test must run the task to its end before it looks at the
 * file, the log or the loaded object. Expected contents come either from one fixed text or from
 * serialising the object in memory and comparing byte for byte.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "Quoril/DataSave/GameData.h"
#include "Quoril/DataSave/GameDataSaveController.h"
#include "Quoril/DataSave/SaveManager.h"
#include "SaveTestSupport.h"
#include "core/Log.h"
#include "serialization/JsonSerializer.h"

using namespace Quoril::DataSave;

namespace {

// A typical mid-game save, written the way the save file must look.
const char* kTypicalText =
    R"({"<PlayerProgressData>k__BackingField":{"Level":2,"LevelInfos":[{"Level":0,"IsOpen":true},)"
    R"({"Level":1,"IsOpen":true},{"Level":2,"IsOpen":true},{"Level":3,"IsOpen":false}]},)"
    R"("<PlayerUpgradeData>k__BackingField":{"upgrades":[{"UpgradeType":1,"UpgradeLevel":3},)"
    R"({"UpgradeType":3,"UpgradeLevel":1}]},"<PlayerResourceData>k__BackingField":{"CoinCount":12.9},)"
    R"("<SettingsData>k__BackingField":{"IsCloseVibration":true,"IsCloseSound":false},)"
    R"("<TutorialData>k__BackingField":{"IsCompleted":true,"Section":2}})";

// Builds the object whose serialised form is kTypicalText, so the order of calls matters: entries
// are listed in the order they are first asked for. Level 0 is created open, two completions on
// five maps raise Level from 0 to 2 and open 1 and 2, and asking for 3 adds it closed. Attack
// comes before Health for the same reason.
void MakeTypical(GameData& data) {
    auto& progress = data.PlayerProgressData();
    progress.GetInfo(0);
    progress.LevelCompleted(5);
    progress.LevelCompleted(5);
    progress.GetInfo(3);
    data.PlayerUpgradeData().GetUpgradeInfo(UpgradeType::Attack).UpgradeLevel = 3;
    data.PlayerUpgradeData().GetUpgradeInfo(UpgradeType::Health).UpgradeLevel = 1;
    data.PlayerResourceData().CoinCount = 12.9f;
    data.SettingsData().IsCloseVibration = true;
    data.TutorialData().IsCompleted = true;
    data.TutorialData().Section = 2;
}

// Serialises the object as it stands now, without the writer or the disk. A value changed after
// Save() therefore shows here but not in the file, which is why some tests put values back before
// they compare.
std::string Snapshot(GameData& data) { return Engine::JsonSerializer::WriteText(data); }

// The member order is a rule: folder needs app when it is built, and being declared later it is
// destroyed first, so its destructor can still wait for the writer of a living application before
// it removes the files.
class SaveFile : public ::testing::Test {
protected:
    Engine::Application app;
    TempDataFolder folder{app};
    Engine::LogCapture log;
};

}  // namespace

// With no file on disk, loading creates the folder, writes the object's current values and leaves
// the object as it was. The text is taken before the load, so it proves that neither the file nor
// the object drifted from those values.
TEST_F(SaveFile, FirstStartWritesTheDefaultsThenReadsThemBack) {
    GameData data;
    data.PlayerResourceData().CoinCount = 5.f;  // stands for the authored first-run values
    const std::string before = Snapshot(data);
    auto load = GameDataSaveController::LoadGameData(data);
    RunUntilDone(app, load);
    ASSERT_TRUE(load.IsSucceeded());
    EXPECT_EQ(ReadAll(folder.SaveFile()), before);
    EXPECT_EQ(Snapshot(data), before);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Created Path" + (folder.path / "GameDatas").string() + "/"));
}

// Goes through the disk twice, since a first save could match while loading lost something that
// only the second save would show.
TEST_F(SaveFile, RoundTripIsByteForByte) {
    GameData data;
    MakeTypical(data);
    auto save = data.Save();
    RunUntilDone(app, save);
    ASSERT_TRUE(save.IsSucceeded());
    EXPECT_EQ(ReadAll(folder.SaveFile()), kTypicalText);

    GameData loaded;
    auto load = GameDataSaveController::LoadGameData(loaded);
    RunUntilDone(app, load);
    EXPECT_EQ(Snapshot(loaded), kTypicalText);
    // Exact equality is meant: the file holds the short text 12.9, and reading it must give the
    // very same float, or coins would creep with each save and load.
    EXPECT_EQ(loaded.PlayerResourceData().CoinCount, 12.9f);
    auto again = loaded.Save();
    RunUntilDone(app, again);
    EXPECT_EQ(ReadAll(folder.SaveFile()), kTypicalText);
}

// Loading must fill the existing objects and not replace them, because other code may hold
// references to sections and entries. The references are taken before the load, and the addresses
// are compared after it.
TEST_F(SaveFile, LoadingWritesIntoTheSameSectionsAndEntries) {
    GameData data;
    auto& progress = data.PlayerProgressData();
    auto& settings = data.SettingsData();
    LevelInfo& first = progress.GetInfo(0);
    UpgradeInfo& attack = data.PlayerUpgradeData().GetUpgradeInfo(UpgradeType::Attack);
    WriteAll(folder.SaveFile(), kTypicalText);

    auto load = GameDataSaveController::LoadGameData(data);
    RunUntilDone(app, load);
    EXPECT_EQ(&data.PlayerProgressData(), &progress);
    EXPECT_EQ(&data.SettingsData(), &settings);
    // The list grows from one entry to four during the load, and the first entry must still not
    // move.
    EXPECT_EQ(&progress.LevelInfos.front(), &first);
    EXPECT_EQ(&data.PlayerUpgradeData().GetUpgradeInfo(UpgradeType::Attack), &attack);
    EXPECT_EQ(attack.UpgradeLevel, 3);
    EXPECT_EQ(progress.LevelInfos.size(), 4u);
    EXPECT_TRUE(settings.IsCloseVibration);
    EXPECT_EQ(Snapshot(data), kTypicalText);
}

// The file holds one known setting and one unknown key. The known one is applied, the unknown one
// is ignored without counting as damage to the rest, and everything else keeps the typical values.
TEST_F(SaveFile, AbsentKeysKeepTheirValues) {
    GameData data;
    MakeTypical(data);
    WriteAll(folder.SaveFile(), R"({"<SettingsData>k__BackingField":{"IsCloseSound":true},"unknown":1})");
    auto load = GameDataSaveController::LoadGameData(data);
    RunUntilDone(app, load);
    EXPECT_TRUE(data.SettingsData().IsCloseSound);
    // Undoes the one value the file changed, so the whole object can be compared with the typical
    // text in one go.
    data.SettingsData().IsCloseSound = false;
    EXPECT_EQ(Snapshot(data), kTypicalText);
}

// A load is all or nothing. The fifth text shows why: its valid IsCloseSound comes before a
// CoinCount of the wrong type, so a loader that applied values as it read them would leave the
// sound setting changed. The task still succeeds, so a damaged save does not stop the start.
TEST_F(SaveFile, DamagedFilesApplyNothingAndAreKeptAside) {
    const std::string cases[] = {
        "",
        "{\"<PlayerResourceData>k__BackingField\":{\"CoinCount\":4",
        "[1,2,3]",
        R"({"<PlayerResourceData>k__BackingField":{"CoinCount":NaN}})",
        R"({"<SettingsData>k__BackingField":{"IsCloseSound":true},"<PlayerResourceData>k__BackingField":{"CoinCount":"12"}})",
        R"({"<PlayerProgressData>k__BackingField":{"Level":1.5}})",
        R"({"<PlayerProgressData>k__BackingField":{"Level":3,"LevelInfos":[{"Level":0,"IsOpen":1}]}})",
        R"({"<PlayerProgressData>k__BackingField":{"Level":99999999999}})",
        R"({"<TutorialData>k__BackingField":null})",
        R"({"<PlayerResourceData>k__BackingField":{"CoinCount":1e999}})",
    };
    // Each damaged file is kept under a name of its own: a later one never replaces an earlier.
    std::vector<std::pair<std::filesystem::path, std::string>> keptAside;
    for (const std::string& text : cases) {
        GameData data;
        MakeTypical(data);
        WriteAll(folder.SaveFile(), text);
        // Drops the messages of earlier rounds; otherwise their "is damaged" warning would satisfy
        // this round's check.
        log.Clear();
        auto load = GameDataSaveController::LoadGameData(data);
        RunUntilDone(app, load);
        EXPECT_TRUE(load.IsSucceeded()) << text;
        EXPECT_EQ(Snapshot(data), kTypicalText) << text;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "is damaged")) << text;
        std::filesystem::path bad = folder.SaveFile();
        // The first file gets the plain suffix and later ones count up from 1: with two files
        // already kept, the third ends in ".bad-2".
        bad += keptAside.empty() ? std::string(".bad") : ".bad-" + std::to_string(keptAside.size());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "kept as " + bad.string())) << text;
        EXPECT_EQ(ReadAll(bad), text);
        EXPECT_FALSE(std::filesystem::exists(folder.SaveFile())) << text;
        keptAside.emplace_back(bad, text);

        // Saving must work again at once under the normal name, and must write the values that the
        // damaged file failed to disturb.
        auto save = data.Save();
        RunUntilDone(app, save);
        EXPECT_EQ(ReadAll(folder.SaveFile()), kTypicalText);
    }
    for (const auto& [path, text] : keptAside) EXPECT_EQ(ReadAll(path), text) << path;
}

// A directory at the save file's path cannot be read as a file. Loading treats it like damage and
// moves it away, which frees the name for the save that follows.
TEST_F(SaveFile, UnreadableFileIsKeptAside) {
    GameData data;
    std::filesystem::create_directories(folder.SaveFile());
    auto load = GameDataSaveController::LoadGameData(data);
    RunUntilDone(app, load);
    EXPECT_TRUE(load.IsSucceeded());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "is damaged"));
    auto save = data.Save();
    RunUntilDone(app, save);
    EXPECT_TRUE(save.IsSucceeded());
}

// Well-formed numbers outside the useful range are not damage. A level of -1 becomes 0, and 999 is
// kept as it is. 1e39 is a valid double but exceeds the largest float, about 3.4e38, so the coins
// already held stay at 7.5; 1e999 does not even fit a double and counts as damage in the test
// above.
TEST_F(SaveFile, HostileValuesAreRepairedOrKept) {
    GameData data;
    data.PlayerResourceData().CoinCount = 7.5f;
    WriteAll(folder.SaveFile(),
             R"({"<PlayerProgressData>k__BackingField":{"Level":-1},"<PlayerUpgradeData>k__BackingField":{"upgrades":[)"
             R"({"UpgradeType":1,"UpgradeLevel":-1},{"UpgradeType":2,"UpgradeLevel":999}]},)"
             R"("<PlayerResourceData>k__BackingField":{"CoinCount":1e39}})");
    auto load = GameDataSaveController::LoadGameData(data);
    RunUntilDone(app, load);
    EXPECT_EQ(data.PlayerProgressData().Level, 0);
    EXPECT_EQ(data.PlayerUpgradeData().GetUpgradeInfo(UpgradeType::Attack).UpgradeLevel, 0);
    EXPECT_EQ(data.PlayerUpgradeData().GetUpgradeInfo(UpgradeType::Defence).UpgradeLevel, 999);
    EXPECT_EQ(data.PlayerResourceData().CoinCount, 7.5f);
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Warning, "is damaged"));

    WriteAll(folder.SaveFile(), R"({"<PlayerProgressData>k__BackingField":{"Level":999},)"
                                R"("<PlayerResourceData>k__BackingField":{"CoinCount":-1e39}})");
    auto second = GameDataSaveController::LoadGameData(data);
    RunUntilDone(app, second);
    EXPECT_EQ(data.PlayerProgressData().Level, 999);  // clamped where it is used
    EXPECT_EQ(data.PlayerResourceData().CoinCount, 7.5f);

    // Below the floor reads as the floor, as beyond the ceiling keeps what is held.
    for (const char* coins : {"-5", "-0.25", "-2147483648"}) {
        WriteAll(folder.SaveFile(), std::string(R"({"<PlayerResourceData>k__BackingField":{"CoinCount":)") + coins + "}}");
        auto third = GameDataSaveController::LoadGameData(data);
        RunUntilDone(app, third);
        EXPECT_EQ(data.PlayerResourceData().CoinCount, 0.f) << coins;
    }
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Warning, "is damaged"));
}

// A temporary's name carries the id of the process that wrote it, and loading removes it only if
// that process is gone. Signal 0 sends nothing and merely asks whether the id exists; the search
// goes down until the answer is ESRCH, since a permission error would mean a live process.
TEST_F(SaveFile, TemporariesOfKilledRunsAreRemovedWhenTheSaveLoads) {
    // A process id no process has (the highest ids are never handed out on a normal system).
    pid_t dead = 4194000;
    while (::kill(dead, 0) == 0 || errno != ESRCH) --dead;
    auto temporary = [&](pid_t pid) {
        std::filesystem::path path = folder.SaveFile();
        path += ".tmp-" + std::to_string(pid) + "-3";
        return path;
    };
    WriteAll(temporary(dead), "{\"half");
    WriteAll(temporary(1), "{\"a run still going");  // pid 1 is always running
    // The owner is just as dead, but the name belongs to another save file, so it must survive.
    WriteAll(folder.path / "GameDatas" / ("Other.json.tmp-" + std::to_string(dead) + "-1"), "not ours");
    GameData data;
    auto load = GameDataSaveController::LoadGameData(data);
    RunUntilDone(app, load);
    EXPECT_TRUE(load.IsSucceeded());
    EXPECT_FALSE(std::filesystem::exists(temporary(dead)));
    EXPECT_TRUE(std::filesystem::exists(temporary(1)));
    EXPECT_TRUE(std::filesystem::exists(folder.path / "GameDatas" / ("Other.json.tmp-" + std::to_string(dead) + "-1")));
}

// Steps once by hand instead of using RunUntilDone, whose wait for the writer would hide a save
// that needs more than one frame.
TEST_F(SaveFile, ASaveCompletesInTheNextHeadlessFrameWithNoWaitingByHand) {
    GameData data;
    data.PlayerResourceData().CoinCount = 4.f;
    auto save = data.Save();
    app.Step();
    EXPECT_TRUE(save.IsSucceeded());
    EXPECT_EQ(ReadAll(folder.SaveFile()), Snapshot(data));
}

// Uses no fixture because the application has to end before the file is checked, while the folder
// must outlive it. No frame is stepped and the tasks are dropped, so ending the application is
// what has to bring the queued saves to disk.
TEST(SaveQueue, ASaveAskedForAsTheApplicationEndsReachesTheDisk) {
    TempDataFolder folder;
    GameData data;
    data.TutorialData().Section = 3;
    {
        Engine::Application app;
        folder.UseIn(app);
        for (int i = 0; i < 20; ++i) data.Save().Forget();
    }
    EXPECT_EQ(ReadAll(folder.SaveFile()), Snapshot(data));
}

// Save() captures the values at the moment it is called. The file must end with coins 2 and
// section 1 from the second call, not the 3 set afterwards.
TEST_F(SaveFile, TwoSavesInOneFrameLeaveTheLaterSnapshot) {
    GameData data;
    data.PlayerResourceData().CoinCount = 1.f;
    auto first = data.Save();
    data.PlayerResourceData().CoinCount = 2.f;
    data.TutorialData().Section = 1;
    auto second = data.Save();
    data.PlayerResourceData().CoinCount = 3.f;  // after the snapshot: not in the file
    RunUntilDone(app, first);
    RunUntilDone(app, second);
    EXPECT_TRUE(first.IsSucceeded());
    EXPECT_TRUE(second.IsSucceeded());
    data.PlayerResourceData().CoinCount = 2.f;
    EXPECT_EQ(ReadAll(folder.SaveFile()), Snapshot(data));
}

TEST_F(SaveFile, AHundredSavesWithAReaderPollingAlwaysShowOneWholeSnapshot) {
    GameData data;
    // The file must exist before the reader starts, because a missing file reads as empty text,
    // fails to parse and would count as broken.
    auto firstSave = data.Save();
    RunUntilDone(app, firstSave);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, broken{0};
    std::thread reader([&] {
        while (!stop.load()) {
            std::string text = ReadAll(folder.SaveFile());
            try {
                auto json = Engine::ParseJson(text);
                if (!json.contains("<TutorialData>k__BackingField")) ++broken;
            } catch (...) {
                ++broken;
            }
            ++reads;
        }
    });
    std::vector<Engine::Task<void>> saves;
    for (int i = 1; i <= 100; ++i) {
        data.TutorialData().Section = i;
        saves.push_back(data.Save());
        // Stepping on every tenth save lets requests pile up between frames while the reader keeps
        // polling.
        if (i % 10 == 0) app.Step();
    }
    for (auto& save : saves) RunUntilDone(app, save);
    // The reader uses locals by reference, so it must be joined before they go away. No ASSERT may
    // stand between its start and this join: an early return would destroy a running thread and
    // end the process.
    stop = true;
    reader.join();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_GT(reads.load(), 0);
    for (auto& save : saves) EXPECT_TRUE(save.IsSucceeded());
    EXPECT_EQ(ReadAll(folder.SaveFile()), Snapshot(data));
    for (auto& entry : std::filesystem::directory_iterator(folder.path / "GameDatas"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(SaveFile, AFailedWriteFailsThatSaveAndLogs) {
    GameData data;
    WriteAll(folder.path / "GameDatas", "a file where the folder should be");
    auto save = data.Save();
    RunUntilDone(app, save);
    EXPECT_TRUE(save.IsFaulted());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Failed to save"));

    std::filesystem::remove(folder.path / "GameDatas");
    // A directory with something in it now holds the save file's name, so the finished file cannot
    // take its place and the save must fault.
    std::filesystem::create_directories(folder.SaveFile() / "in-the-way");
    auto blocked = data.Save();
    RunUntilDone(app, blocked);
    EXPECT_TRUE(blocked.IsFaulted());
    auto load = GameDataSaveController::LoadGameData(data);  // the start goes on regardless
    RunUntilDone(app, load);
    EXPECT_TRUE(load.IsSucceeded());
}

TEST(SaveData, ProgressAndUpgradeEntries) {
    PlayerProgressData progress;
    LevelInfo& zero = progress.GetInfo(0);
    EXPECT_TRUE(zero.IsOpen);
    LevelInfo& three = progress.GetInfo(3);
    EXPECT_EQ(three.Level, 3);
    EXPECT_FALSE(three.IsOpen);
    // Adding level 3 must not move the entry for level 0. Only the two levels asked for exist; 1
    // and 2 are not filled in.
    EXPECT_EQ(&progress.GetInfo(0), &zero);
    EXPECT_EQ(progress.LevelInfos.size(), 2u);

    // Completing a level moves on only while a next map exists. Level 1 of 3 maps goes to 2 and
    // opens it; level 2 of 3 stays, as 3 would be past the last index.
    struct Case {
        int level;
        int mapCount;
        int expectedLevel;
        bool nextOpen;
    } cases[] = {{2, 3, 2, false}, {1, 3, 2, true}, {0, 1, 0, false}, {4, 5, 4, false}};
    for (const auto& c : cases) {
        PlayerProgressData p;
        p.Level = c.level;
        p.LevelCompleted(c.mapCount);
        EXPECT_EQ(p.Level, c.expectedLevel);
        bool open = false;
        for (auto& info : p.LevelInfos)
            if (info.Level == c.level + 1) open = info.IsOpen;
        EXPECT_EQ(open, c.nextOpen) << c.level << "/" << c.mapCount;
    }

    GameData data;
    UpgradeInfo& attack = data.PlayerUpgradeData().GetUpgradeInfo(UpgradeType::Attack);
    EXPECT_EQ(attack.UpgradeLevel, 0);
    EXPECT_EQ(&data.PlayerUpgradeData().GetUpgradeInfo(UpgradeType::Attack), &attack);
    EXPECT_NE(Snapshot(data).find(R"("upgrades":[{"UpgradeType":1,"UpgradeLevel":0}])"), std::string::npos);
}

TEST_F(SaveFile, DeletingLogsWhetherThereWasAFile) {
    // The directory and file name are joined as plain text in the messages, so the trailing slash
    // is needed.
    const std::string dir = (folder.path / "del").string() + "/";
    WriteAll(folder.path / "del" / "x.json", "{}");
    auto first = SaveManager::DeleteDataAsync(dir, "x.json");
    RunUntilDone(app, first);
    ASSERT_TRUE(first.IsSucceeded());
    EXPECT_FALSE(std::filesystem::exists(folder.path / "del" / "x.json"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "File deleted: " + dir + "x.json"));
    auto again = SaveManager::DeleteDataAsync(dir, "x.json");
    RunUntilDone(app, again);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "File does not exist: " + dir + "x.json"));
}

// The path is passed as one list element, so spaces and semicolons stay part of it. Making it
// absolute also keeps "-x" from being read as an option and an address from being opened as one:
// under /work, "-x" becomes "/work/-x".
TEST_F(SaveFile, TheFolderGoesToTheFileBrowserAsOneAbsoluteArgumentAndNeverFromAHeadlessRun) {
    for (const std::string& path : {std::string("/tmp/a b;rm -rf ~"), std::string("-x"), std::string("http://e.org")}) {
        std::vector<std::string> command = SaveManager::ExplorerCommand(path);
        ASSERT_EQ(command.size(), 2u) << path;
        EXPECT_EQ(command[0], "xdg-open");
        EXPECT_TRUE(std::filesystem::path(command[1]).is_absolute()) << command[1];
        EXPECT_EQ(command[1], std::filesystem::absolute(path).string());
    }
    SaveManager::ShowExplorer(folder.path.string());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "is not opened in a run without a window"));
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Warning, "Platform not supported"));
}
