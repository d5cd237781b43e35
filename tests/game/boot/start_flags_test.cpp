/*
 * Boots the game straight into a level and checks what a good boot reaches and what a failed one
 * reports. A failure can surface in two places: a level number out of range fails the startup
 * operation that Start returns, while a level scene that cannot load shows up later in
 * BootFailure(app). The cases with broken content copy the installed content into the data folder,
 * damage one file and boot from the copy. The parameterized suite does so through
 * ExpectBootFailureWith, taking one object or field out of the level scene per case.
 */
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "BootFixture.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "Scripts/GamePlay/SO/GameDatabase.h"
#include "serialization/Json.h"

namespace {

class StartFlags : public BootFixture {
protected:
    // Registers the game without stepping it: the caller runs the frames until the returned
    // operation or BootFailure tells the outcome.
    std::shared_ptr<Engine::SceneLoadOperation> Start(std::optional<int> level, std::filesystem::path contentRoot = {}) {
        GameBootOptions options;
        options.dataDir = dataDir.string();
        options.startLevel = level;
        options.contentRoot = std::move(contentRoot);
        return RegisterGame(app, options);
    }
    // Boots level 0 on a copy of the content whose level scene has that change; the boot must
    // fail with the expected message and leave nothing of the level running.
    void ExpectBootFailureWith(const std::function<bool(Engine::Json& objects)>& change, const std::string& expected) {
        const std::filesystem::path content = dataDir / "content";
        // The copy does not overwrite, so a second call with the same data folder would throw: use
        // it once per test.
        std::filesystem::copy(Engine::ContentService::DefaultContentRoot(), content,
                              std::filesystem::copy_options::recursive);
        const std::filesystem::path scenePath = content / "scenes" / "Gameplay.json";
        std::ifstream in(scenePath);
        Engine::Json scene = Engine::ParseJson(std::string(std::istreambuf_iterator<char>(in), {}));
        // The reader is closed before the same file is truncated and written again below.
        in.close();
        // The change edits the scene in place and returns false if its target was not there.
        // Stopping here keeps a case from booting unchanged content.
        ASSERT_TRUE(change(scene["objects"])) << "the shipped level scene no longer has what the case changes";
        std::ofstream(scenePath, std::ios::trunc) << scene.dump();
        Start(0, content);
        for (int i = 0; i < 120 && BootFailure(app).empty(); ++i) app.Step();
        EXPECT_NE(BootFailure(app).find(expected), std::string::npos) << BootFailure(app);
        // The extra frames give anything left of the level time to show itself before the objects
        // are counted.
        app.RunFrames(30);
        EXPECT_EQ(app.Scenes().ActiveScene().ObjectCount(), 0u) << "nothing of the level runs without it";
    }
};

}  // namespace

TEST_F(StartFlags, ALevelOutsideTheAuthoredOnesStopsTheBootAndSaysHowManyThereAre) {
    auto startup = Start(99);
    for (int i = 0; i < 10 && !startup->IsDone(); ++i) app.Step();
    ASSERT_TRUE(startup->IsDone());
    EXPECT_FALSE(startup->Succeeded());
    auto database = app.GetService<Engine::ContentService>().Records().Get<Gameplay::SO::GameDatabase>("GameDatabase");
    // The count comes from the game's own record, so the expected text follows the content: 5
    // levels would give "5 levels, 0 to 4".
    const size_t levels = database->waveData.Waves.size();
    EXPECT_NE(startup->Error().find("there is no level 99: there are " + std::to_string(levels) + " levels, 0 to " +
                                    std::to_string(levels - 1)),
              std::string::npos)
        << startup->Error();
    EXPECT_NE(app.Scenes().ActiveScene().Name(), "Gameplay");
}

TEST_F(StartFlags, ALevelSceneThatCannotLoadIsABootFailure) {
    // The installed content with a level scene that is not JSON.
    const std::filesystem::path content = dataDir / "content";
    std::filesystem::copy(Engine::ContentService::DefaultContentRoot(), content, std::filesystem::copy_options::recursive);
    std::ofstream(content / "scenes" / "Gameplay.json", std::ios::trunc) << "{";
    auto startup = Start(0, content);
    for (int i = 0; i < 60 && BootFailure(app).empty(); ++i) app.Step();
    // Startup itself succeeds, because the level scene loads after it; only BootFailure carries
    // the error.
    EXPECT_TRUE(startup->Succeeded()) << startup->Error();
    EXPECT_NE(BootFailure(app).find("Gameplay.json"), std::string::npos) << BootFailure(app);
    EXPECT_NE(app.Scenes().ActiveScene().Name(), "Gameplay");
}

// The level's scope cannot make its player: nothing of the level may go on running without it.
TEST_F(StartFlags, ALevelWhoseScopeFailsToBuildLeavesNothingRunningAndNamesTheTemplate) {
    const std::filesystem::path content = dataDir / "content";
    std::filesystem::copy(Engine::ContentService::DefaultContentRoot(), content, std::filesystem::copy_options::recursive);
    // The scene file stays intact here, so loading gets as far as building the scope, which then
    // fails on the player's template.
    std::ofstream(content / "templates" / "characters" / "Player.json", std::ios::trunc) << "{";
    auto startup = Start(0, content);
    for (int i = 0; i < 60 && BootFailure(app).empty(); ++i) app.Step();
    EXPECT_NE(BootFailure(app).find("Player.json"), std::string::npos) << BootFailure(app);
    app.RunFrames(30);
    EXPECT_EQ(app.Scenes().ActiveScene().ObjectCount(), 0u);
    EXPECT_EQ(app.Scenes().ActiveScene().FindComponent<Gameplay::Controllers::WaveController>(), nullptr);
}

TEST_F(StartFlags, AnAuthoredLevelBootsWithoutAFailure) {
    // The same start as in the failing cases but on the installed content, which shows that their
    // failures come from the damage.
    Start(0);
    ASSERT_TRUE(RunUntilScene("Gameplay"));
    EXPECT_TRUE(BootFailure(app).empty());
}

// What the level's components cannot work without is resolved, never looked for or made up: a
// level scene without one of them fails its scope's build, and the failure names what is missing
// and the scope that missed it.
struct MissingPiece {
    // Becomes the end of the test's name, where googletest takes only letters, digits and
    // underscores.
    const char* name;
    const char* object;  // the scene object that goes
    const char* field;   // or, if set, this authored field of the object's first component
    const char* expected;
};

class StartFlagsMissing : public StartFlags, public ::testing::WithParamInterface<MissingPiece> {};

TEST_P(StartFlagsMissing, ALevelSceneMissingWhatItsComponentsNeedNamesItAndItsScope) {
    const MissingPiece& piece = GetParam();
    ExpectBootFailureWith(
        [&](Engine::Json& objects) {
            // An object without a name reads as "" and is passed over.
            auto found = std::find_if(objects.begin(), objects.end(),
                                      [&](const Engine::Json& o) { return o.value("name", "") == piece.object; });
            if (found == objects.end()) return false;
            if (!piece.field) {
                objects.erase(found);
                return true;
            }
            Engine::Json& fields = (*found)["components"][0]["fields"];
            const std::string path = piece.field;
            // A dot splits owner from key: "levelPlay.playerTemplate" erases "playerTemplate"
            // inside fields["levelPlay"]. Without a dot the key is erased from the fields
            // themselves.
            const size_t dot = path.find('.');
            Engine::Json& owner = dot == std::string::npos ? fields : fields[path.substr(0, dot)];
            // The number of erased keys is 0 if the field was not there, which makes the case fail
            // at the assertion before the boot.
            return owner.erase(dot == std::string::npos ? path : path.substr(dot + 1)) == 1;
        },
        piece.expected);
}

// The first two cases remove a whole object, so the error names the type not found in the scene.
// The other two keep GameplayState and drop one reference, so the error names that field.
INSTANTIATE_TEST_SUITE_P(
    Level, StartFlagsMissing,
    ::testing::Values(
        MissingPiece{"Pool", "ObjectPool", nullptr,
                     "No 'Game::Reusable::ObjectPool' in scene 'Gameplay' for scope 'GameplayState'"},
        MissingPiece{"TouchInput", "TouchInput", nullptr,
                     "No 'Gameplay::Controllers::InputController' in scene 'Gameplay' for scope 'GameplayState'"},
        MissingPiece{"PlayerTemplate", "GameplayState", "levelPlay.playerTemplate",
                     "GameplayState: the authored reference 'playerTemplate' is missing"},
        MissingPiece{"PlayerPlace", "GameplayState", "levelPlay.playerPlace",
                     "GameplayState: the authored reference 'playerPlace' is missing"}),
    [](const ::testing::TestParamInfo<MissingPiece>& info) { return std::string(info.param.name); });
