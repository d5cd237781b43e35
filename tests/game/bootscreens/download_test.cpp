/*
 * Boots the game against a content source on disk or over HTTP and checks what the download screen
 * shows and which copy of the records the game then uses. Most tests make a source, sometimes
 * alter a file in it, boot, and step frames until a named scene is active. The first level's name
 * tells the copies apart: "Sunny Shore" is the installed one, and other names exist only at the
 * source or in the cache. The last argument of ChangeAtSource decides whether the catalog is
 * brought in line with the altered file (true) or left disagreeing with it (false).
 */
#include <chrono>
#include <cmath>
#include <thread>

#include "BootScreensFixture.h"
#include "engine/content/ContentTestSupport.h"
#include "jobs/JobService.h"
#include "ui/UIDocument.h"

namespace {

namespace fs = std::filesystem;
using Quoril::AssetLoader::AssetLoader;

constexpr const char* kLevelNames = "records/GameDatabase.json";

// The name the level select shows for the first level: which copy of the records is in use.
std::string FirstLevelName(Engine::Scene& menu) {
    // A missing document or label gives a readable text instead of a null access, so a failed
    // comparison says what was wrong.
    auto* document = menu.FindComponent<Engine::UI::UIDocument>();
    auto* name = document ? document->RootVisualElement()->Q<Engine::UI::Label>("MapName") : nullptr;
    return name ? name->Text() : "(no level select)";
}

// Every file of the key is in the cache, byte for byte what the catalog says.
void ExpectCached(const fs::path& cache, const Engine::ContentCatalog& catalog, const std::string& key) {
    for (const Engine::CatalogFile& file : catalog.FilesOf(key)) {
        // The fatal assertion below ends only this helper. The calling test carries on, already
        // marked as failed.
        const fs::path path = cache / file.path;
        ASSERT_TRUE(fs::exists(path)) << file.path;
        EXPECT_EQ(Engine::Sha256::HexOf(TestFiles::Read(path)), file.sha256) << file.path;
    }
}

TEST_F(BootScreens, TheSplashWaitsTwoSecondsThenTheDownloadFetchesTheStartContentAndTheBootGoesOn) {
    const std::string url = MakeSource();
    ChangeAtSource(kLevelNames, "Sunny Shore", "Sunny Cove", true);
    Boot(url);
    app.Step();
    ASSERT_TRUE(On("Splash"));
    ASSERT_TRUE(RunUntilScene("AssetLoader", 200));
    // The tolerance is two and a half frames of 1/60 s, so the switch may come between about 1.96
    // and 2.04 s.
    EXPECT_NEAR(app.Time().time, 2.0, 2.5 / 60.0);

    const double opened = app.Time().time;
    std::vector<std::string> labels = LabelsUntilStartup();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), "100%");
    // All sampled labels are searched, since a failure text that was later overwritten would not
    // show in the last one.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), AssetLoader::FailureText), 0);
    ASSERT_TRUE(On("Startup"));
    // The screen stays for about one second even when the files arrive at once; 4.5 frames allow
    // 0.925 to 1.075 s.
    EXPECT_NEAR(app.Time().time - opened, 1.0, 4.5 / 60.0) << "the download itself takes a frame or two headless";

    auto& content = app.GetService<Engine::ContentService>();
    ExpectCached(content.CacheFolder(), content.Catalog(), "start");
    ASSERT_TRUE(RunUntilScene("MainMenu"));
    EXPECT_EQ(FirstLevelName(Active()), "Sunny Cove") << "the downloaded records are the ones in use";
}

TEST_F(BootScreens, WithNothingToFetchTheScreenShowsAHundredPercentAtOnce) {
    const std::string url = MakeSource();
    // An earlier run left the whole start content in the cache.
    auto& content = app.GetService<Engine::ContentService>();
    // The download has to finish before Boot and use the same url, so that the boot finds every
    // file of "start" already cached.
    content.Configure({{}, url, dataDir});
    auto earlier = content.Download("start");
    ASSERT_TRUE(ContentTest::StepUntil(app, [&] { return earlier->IsDone(); }));
    ASSERT_TRUE(earlier->Succeeded()) << earlier->Error();

    Boot(url);
    ASSERT_TRUE(RunUntilScene("AssetLoader", 200));
    app.Step();
    // A size of zero leaves no ratio to compute, and the screen has to show that as complete, not
    // as no progress.
    EXPECT_EQ(Loader()->ToDownloadSize(), 0.f);
    EXPECT_EQ(Label(), "100%");
    EXPECT_FLOAT_EQ(Bar(), 1.f);
    EXPECT_NEAR(DuckY(), 0.42f, 1e-5f);
    EXPECT_FLOAT_EQ(WaterY(), 1.f);
    EXPECT_EQ(LabelsUntilStartup().back(), "100%");
}

TEST_F(BootScreens, TheDuckAndTheWaterFollowTheProgress) {
    Boot();
    ASSERT_TRUE(RunUntilScene("AssetLoader", 200));
    struct Case {
        float progress, duck, water;
    };
    // The duck follows -3.42 + 3.84 * progress, held between -1.29 and 0.42: 0.75 gives -0.54,
    // while 0.5 would give -1.5 and is raised to -1.29. The water is the progress itself with a
    // floor of 0.4 and no upper limit, so 1.5 stays 1.5.
    for (const Case& c : {Case{0.f, -1.29f, 0.4f}, Case{0.2f, -1.29f, 0.4f}, Case{0.5f, -1.29f, 0.5f},
                          Case{0.75f, -0.54f, 0.75f}, Case{1.f, 0.42f, 1.f}, Case{1.5f, 0.42f, 1.5f}, Case{-1.f, -1.29f, 0.4f}}) {
        // No frame runs between this call and the reads below, so the loader's own progress cannot
        // overwrite the value under test.
        Loader()->SetDuckPos(c.progress);
        EXPECT_NEAR(DuckY(), c.duck, 1e-5f) << c.progress;
        EXPECT_NEAR(WaterY(), c.water, 1e-6f) << c.progress;
        EXPECT_FLOAT_EQ(Loader()->duck->transform().Position().x, 0.f);
    }
}

// What the source does wrong.
enum class BadSource { Unreachable, HashMismatch, MissingFile };

// BootScreens brings the application and its helpers, WithParamInterface brings GetParam, so the
// one test body runs once for each kind of bad source.
class BootScreensBadSource : public BootScreens, public ::testing::WithParamInterface<BadSource> {};

TEST_P(BootScreensBadSource, SaysTheDownloadFailedAndBootsOnTheInstalledContent) {
    std::string url = MakeSource();
    switch (GetParam()) {
        case BadSource::Unreachable:
            // Only the address is replaced; the source folder made above stays intact but is never
            // reached.
            url = "http://127.0.0.1:" + std::to_string(ContentTest::HttpServer::ClosedPort()) + "/content";
            break;
        // The file changes but its catalog entry does not, so the bytes arrive and then fail the
        // hash comparison.
        case BadSource::HashMismatch: ChangeAtSource(kLevelNames, "Sunny Shore", "Sunny Trap", false); break;
        // The catalog still lists the file, so the download asks for something that is not there.
        case BadSource::MissingFile: fs::remove(SourceRoot() / kLevelNames); break;
    }
    Boot(url);
    ASSERT_TRUE(RunUntilScene("AssetLoader", 200));
    std::vector<std::string> labels = LabelsUntilStartup();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), AssetLoader::FailureText);
    // Either wording is accepted, because the three causes need not be reported with the same
    // message.
    EXPECT_TRUE(log.Contains("cannot be downloaded") || log.Contains("was not downloaded")) << "the reason is logged";
    EXPECT_FALSE(fs::exists(app.GetService<Engine::ContentService>().CacheFolder() / kLevelNames))
        << "nothing of a failed download is placed";
    ASSERT_TRUE(RunUntilScene("MainMenu"));
    // "Sunny Trap" here would mean that the mismatched file had been used in spite of its hash.
    EXPECT_EQ(FirstLevelName(Active()), "Sunny Shore");
}

// Test names must be unique within the suite. A new enumerator needs its own case here, or it
// would share the name "MissingFile", and it must also be added to the values below.
std::string SourceName(const ::testing::TestParamInfo<BadSource>& info) {
    switch (info.param) {
        case BadSource::Unreachable: return "Unreachable";
        case BadSource::HashMismatch: return "HashMismatch";
        default: return "MissingFile";
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, BootScreensBadSource,
                         ::testing::Values(BadSource::Unreachable, BadSource::HashMismatch, BadSource::MissingFile),
                         SourceName);

TEST_F(BootScreens, AFailedUpdateLeavesTheContentCachedBeforeInUse) {
    const std::string url = MakeSource();
    ChangeAtSource(kLevelNames, "Sunny Shore", "Sunny Cove", true);
    auto& content = app.GetService<Engine::ContentService>();
    content.Configure({{}, url, dataDir});
    auto earlier = content.Download("start");
    ASSERT_TRUE(ContentTest::StepUntil(app, [&] { return earlier->IsDone(); }));
    ASSERT_TRUE(earlier->Succeeded()) << earlier->Error();
    // The source announces a newer copy but serves one that does not match it.
    ChangeAtSource(kLevelNames, "Sunny Cove", "Sunny Bay", true);
    // This replacement looks for "Sunny Bay", so it depends on the one before it. In the end
    // "Sunny Shore" is installed, "Sunny Cove" cached, "Sunny Bay" announced and "Sunny Bad"
    // served.
    ChangeAtSource(kLevelNames, "Sunny Bay", "Sunny Bad", false);

    Boot(url);
    ASSERT_TRUE(RunUntilScene("AssetLoader", 200));
    EXPECT_EQ(LabelsUntilStartup().back(), AssetLoader::FailureText);
    ASSERT_TRUE(RunUntilScene("MainMenu"));
    EXPECT_EQ(FirstLevelName(Active()), "Sunny Cove");
}

TEST_F(BootScreens, DownloadedContentThatFailsTheContentChecksStopsTheBootWithItsName) {
    const std::string url = MakeSource();
    // The catalog is updated along with the file, so the download itself succeeds and only the
    // later content check can reject the zero.
    ChangeAtSource(kLevelNames, "\"needXp\": 10", "\"needXp\": 0", true);
    Boot(url);
    // The loop ends at the first reported failure. 400 frames are over six seconds of game time,
    // more than the splash and the download screen need together.
    for (int i = 0; i < 400 && BootFailure(app).empty(); ++i) app.Step();
    EXPECT_NE(BootFailure(app).find("needXp"), std::string::npos) << BootFailure(app);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Failed to load Startup"));
    EXPECT_FALSE(On("MainMenu"));
}

TEST_F(BootScreens, OverHttpTheLabelTheBarTheDuckAndTheWaterShowTheSameProgress) {
    MakeSource();
    // The returned url is not used: the folder it stands for is served over HTTP, where single
    // files can be held back.
    ContentTest::HttpServer server(SourceRoot());
    // Held back, one file keeps the download part-way.
    server.Hold(kLevelNames);
    Boot(server.Url());
    ASSERT_TRUE(RunUntilScene("AssetLoader", 200));
    app.GetService<Engine::JobService>().SetWaitForWork(false);
    bool partWay = false;
    for (int i = 0; i < 4000 && !partWay; ++i) {
        app.Step();
        // The server answers in real time while frames only advance game time, so each step gives
        // it half a millisecond.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        // Waiting for the request as well makes sure that the held file is what the download is
        // now stuck on.
        partWay = Bar() > 0.f && Bar() < 1.f && server.Requests(kLevelNames) > 0;
    }
    ASSERT_TRUE(partWay) << Label() << " on " << Active().Name();
    app.Step();
    const float p = Bar();
    // The label rounds to the nearest percent: 0.376 gives floor(38.1), so "38%".
    EXPECT_EQ(Label(), std::to_string(static_cast<int>(std::floor(p * 100.f + 0.5f))) + "%");
    // The duck leaves its lowest position only when p passes about 0.555; at p = 0.6 it stands at
    // -1.116.
    EXPECT_NEAR(DuckY(), std::max(-3.42f + 3.84f * p, -1.29f), 1e-5f);
    EXPECT_NEAR(WaterY(), std::max(p, 0.4f), 1e-6f);
    EXPECT_TRUE(On("AssetLoader")) << "the screen waits for the download";

    server.Release(kLevelNames);
    std::vector<std::string> labels;
    for (int i = 0; i < 4000 && !On("Startup"); ++i) {
        // The label is read before the step, because the step may leave the screen. Repeats in a
        // row are stored once.
        if (On("AssetLoader") && (labels.empty() || labels.back() != Label())) labels.push_back(Label());
        app.Step();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), "100%");
    EXPECT_TRUE(On("Startup"));
}

TEST_F(BootScreens, AStalledDownloadTimesOutWithTheSameMessage) {
    MakeSource();
    ContentTest::HttpServer server(SourceRoot());
    server.Hold(kLevelNames);
    Boot(server.Url(), 1);
    ASSERT_TRUE(RunUntilScene("AssetLoader", 200));
    // The file stays held throughout this call, so only the download's own time limit can end the
    // wait.
    std::vector<std::string> labels = LabelsUntilStartup(600);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), AssetLoader::FailureText);
    EXPECT_TRUE(On("Startup"));
    // The held request is let go before the server is destroyed at the end of the test.
    server.Release(kLevelNames);
}

}  // namespace
