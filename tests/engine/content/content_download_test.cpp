/*
 * Tests downloading content into a player's cache, with most cases run once against a folder URL
 * and once against a local HTTP server. The fixture publishes a source with a catalog, points the
 * content service at it, and steps the application until an operation is done, since completion is
 * seen only in a frame. The cases then compare byte counts, cached files and error texts after
 * downloading, altering, republishing or clearing. Separate tests hold an HTTP response to look
 * inside a running download, and check path rules, the cache location and the SHA-256 code.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/ContentPath.h"
#include "content/ContentService.h"
#include "content/DataFolder.h"
#include "jobs/JobService.h"
#include "content/ComponentRegistry.h"
#include "engine/content/ContentTestSupport.h"
#include "core/Application.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "tasks/Task.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

const std::string kSceneText = R"({"objects":[{"name":"Downloaded","children":[{"name":"Leaf"}]}]})";
// The two sizes differ so that a byte count tells which file was included, and 700 of 2800 bytes
// makes the small file exactly a quarter of the pair.
const std::string kSmall(700, 'a');
const std::string kLarge(2100, 'b');

enum class SourceKind { File, Http };

// A content source (a folder, served over file:// or by a local HTTP server), an installed
// content folder that lacks the downloadable files, and a player data folder.
class ContentDownload : public ::testing::TestWithParam<SourceKind> {
protected:
    void SetUp() override {
        log.SetSilent(true);
        // The source has to exist before the server is created on it and before the service is
        // configured with its address.
        Publish({{"scenes/Level.json", kSceneText}, {"data/small.json", kSmall}, {"data/large.json", kLarge}});
        ContentTest::WriteContent(dir / "installed", {{"scenes/Installed.json", R"({"objects":[]})"}}, {});
        if (GetParam() == SourceKind::Http) server = std::make_unique<ContentTest::HttpServer>(dir / "source");
        Configure(SourceUrl());
    }

    // Calling this again publishes a new version: files and catalog are rewritten while the keys
    // stay the same. "data/" ends in a slash and stands for the files in that folder, so "level"
    // covers all three files.
    void Publish(const std::map<std::string, std::string>& files) {
        ContentTest::WriteContent(dir / "source", files,
                                  {{"level", {"scenes/Level.json", "data/"}}, {"data", {"data/small.json", "data/large.json"}}});
    }
    std::string SourceUrl() const {
        // The presence of the server selects the address, so SetUp creates the server before
        // asking for it.
        return server ? server->Url() : "file://" + (dir / "source").string();
    }
    // A test may call this again to point the same service at another source.
    void Configure(const std::string& url) {
        content.Configure({dir / "installed", url, dir / "player"});
    }
    fs::path Cached(const std::string& path) const { return dir / "player/ContentCache" / path; }

    // A timeout is recorded as a failure but does not stop the test; the unfinished operation is
    // still returned.
    std::shared_ptr<ContentOperation> Finish(std::shared_ptr<ContentOperation> op) {
        EXPECT_TRUE(ContentTest::StepUntil(app, [&] { return op->IsDone(); })) << "the operation never completed";
        return op;
    }
    uint64_t SizeOf(const std::string& key) {
        auto op = Finish(content.GetDownloadSize(key));
        EXPECT_TRUE(op->Succeeded()) << op->Error();
        return op->Bytes();
    }

    // Destruction runs upwards through these members, so the application ends before the server
    // and the temporary folder that its downloads use.
    LogCapture log;
    TestFiles::TempDir dir;
    std::unique_ptr<ContentTest::HttpServer> server;
    Application app;
    // Refers to a service owned by app, so it must stay declared after it.
    ContentService& content = app.GetService<ContentService>();
};

INSTANTIATE_TEST_SUITE_P(Sources, ContentDownload, ::testing::Values(SourceKind::File, SourceKind::Http),
                         [](const auto& info) { return info.param == SourceKind::File ? "File" : "Http"; });

TEST_P(ContentDownload, SizeCountsWhatTheCacheLacksOrHoldsStale) {
    const uint64_t level = kSceneText.size() + kSmall.size() + kLarge.size();
    EXPECT_EQ(SizeOf("level"), level);
    EXPECT_EQ(SizeOf("data"), kSmall.size() + kLarge.size());

    auto download = Finish(content.Download("data"));
    ASSERT_TRUE(download->Succeeded()) << download->Error();
    EXPECT_EQ(SizeOf("data"), 0u);
    // The two data files are now cached, so only the scene is still missing from "level".
    EXPECT_EQ(SizeOf("level"), kSceneText.size());

    // A cached file with the right size but other bytes is stale.
    TestFiles::Write(Cached("data/small.json"), std::string(kSmall.size(), 'x'));
    // The replacement also has 700 bytes, so only a comparison of digests can find it stale; the
    // intact large file adds nothing.
    EXPECT_EQ(SizeOf("data"), kSmall.size());
    // The source publishes a new version of one file.
    Publish({{"scenes/Level.json", kSceneText}, {"data/small.json", kSmall}, {"data/large.json", kLarge + "!"}});
    // The small file in the cache is still the altered one, so both count: 700 + 2101 = 2801. This
    // also requires the new catalog to be read from the source.
    EXPECT_EQ(SizeOf("data"), kSmall.size() + kLarge.size() + 1);
}

TEST_P(ContentDownload, DownloadFillsTheCacheWithProgressAndScenesLoadFromIt) {
    // The level is neither installed nor cached yet, so loading must fail and the error must name
    // the file.
    auto before = app.Scenes().LoadScene("Level", SceneSource::Content);
    ContentTest::StepUntil(app, [&] { return before->IsDone(); });
    EXPECT_FALSE(before->Succeeded());
    EXPECT_NE(before->Error().find("scenes/Level.json"), std::string::npos) << before->Error();

    auto op = content.Download("level");
    EXPECT_FALSE(op->IsDone());  // completion is seen in a frame, never inside the call
    float last = 0.f;
    // Stays true only while the fraction never falls and remains between 0 and 1. The condition
    // below samples it once before each frame.
    bool steady = true;
    ContentTest::StepUntil(app, [&] {
        float f = op->Fraction();
        steady = steady && f >= last && f >= 0.f && f <= 1.f;
        last = f;
        return op->IsDone();
    });
    ASSERT_TRUE(op->Succeeded()) << op->Error();
    EXPECT_TRUE(steady);
    EXPECT_EQ(op->Fraction(), 1.f);
    EXPECT_EQ(op->Bytes(), kSceneText.size() + kSmall.size() + kLarge.size());
    EXPECT_EQ(TestFiles::Read(Cached("data/large.json")), kLarge);
    EXPECT_EQ(TestFiles::Read(Cached("scenes/Level.json")), kSceneText);

    // The same request that failed above now succeeds, because the scene file is in the cache.
    auto load = app.Scenes().LoadScene("Level", SceneSource::Content);
    ContentTest::StepUntil(app, [&] { return load->IsDone(); });
    ASSERT_TRUE(load->Succeeded()) << load->Error();
    ASSERT_NE(app.Scenes().ActiveScene().FindObject("Downloaded"), nullptr);

    // Nothing left to fetch: the next download completes at once with everything there.
    auto again = Finish(content.Download("level"));
    EXPECT_TRUE(again->Succeeded());
    // With nothing to fetch, the fraction must read 1 even though no bytes were transferred.
    EXPECT_EQ(again->Fraction(), 1.f);
    EXPECT_EQ(again->Bytes(), 0u);
    op->Release();
    EXPECT_TRUE(op->IsReleased());
}

TEST_P(ContentDownload, ACachedFileThatNoLongerMatchesIsNotUsed) {
    ASSERT_TRUE(Finish(content.Download("level"))->Succeeded());
    // The replacement is itself a valid scene, so a parse error cannot be the reason for refusing
    // it; the file has to be checked against the catalog.
    TestFiles::Write(Cached("scenes/Level.json"), R"({"objects":[{"name":"Tampered"}]})");
    auto load = app.Scenes().LoadScene("Level", SceneSource::Content);
    ContentTest::StepUntil(app, [&] { return load->IsDone(); });
    EXPECT_FALSE(load->Succeeded());
    // A refused file must leave no trace in the active scene.
    EXPECT_EQ(app.Scenes().ActiveScene().FindObject("Tampered"), nullptr);
}

TEST_P(ContentDownload, AnUnreachableSourceFailsCleanly) {
    // The HTTP case uses a port where nothing listens, and the file case a folder that does not
    // exist.
    Configure(GetParam() == SourceKind::Http
                  ? "http://127.0.0.1:" + std::to_string(ContentTest::HttpServer::ClosedPort()) + "/content"
                  : "file://" + (dir / "nowhere").string());
    auto size = Finish(content.GetDownloadSize("level"));
    EXPECT_FALSE(size->Succeeded());
    EXPECT_EQ(size->Bytes(), 0u);
    EXPECT_NE(size->Error().find("cannot be reached"), std::string::npos) << size->Error();

    auto download = Finish(content.Download("level"));
    EXPECT_FALSE(download->Succeeded());
    EXPECT_FALSE(download->Error().empty());
    // The failed download must not leave a file at the cached path.
    EXPECT_FALSE(fs::exists(Cached("scenes/Level.json")));
}

TEST_P(ContentDownload, AnUnknownKeyFails) {
    auto size = Finish(content.GetDownloadSize("nope"));
    EXPECT_FALSE(size->Succeeded());
    EXPECT_NE(size->Error().find("nope"), std::string::npos);
    // Downloading and clearing reject an unknown key as well, so a mistyped key is not taken for a
    // key with nothing to do.
    EXPECT_FALSE(Finish(content.Download("nope"))->Succeeded());
    EXPECT_FALSE(Finish(content.ClearCache("nope"))->Succeeded());
}

TEST_P(ContentDownload, AHashMismatchFailsTheDownloadAndReplacesNothing) {
    // Fills the cache with the old version first, so that there is something a bad download could
    // wrongly replace.
    ASSERT_TRUE(Finish(content.Download("data"))->Succeeded());
    // A new version whose large file arrives damaged: the small one checks out but must not
    // replace the cached copy either.
    const std::string newSmall(kSmall.size(), 'c');
    const std::string newLarge(kLarge.size(), 'd');
    Publish({{"scenes/Level.json", kSceneText}, {"data/small.json", newSmall}, {"data/large.json", newLarge}});
    // The damaged file keeps the listed length of 2100 bytes, so the size matches and only the
    // digest, taken from the 'd' text, reveals the 'e' bytes.
    TestFiles::Write(dir / "source/data/large.json", std::string(kLarge.size(), 'e'));

    auto op = Finish(content.Download("data"));
    EXPECT_FALSE(op->Succeeded());
    EXPECT_NE(op->Error().find("data/large.json"), std::string::npos) << op->Error();
    EXPECT_NE(op->Error().find("SHA-256"), std::string::npos) << op->Error();
    // Both old copies must survive: files move into the cache only after the whole set has been
    // checked, so versions are never mixed.
    EXPECT_EQ(TestFiles::Read(Cached("data/small.json")), kSmall);
    EXPECT_EQ(TestFiles::Read(Cached("data/large.json")), kLarge);
    // A failed download must also remove its partly written files, which are recognised by
    // ".part-" in their names.
    for (auto& entry : fs::recursive_directory_iterator(dir / "player"))
        EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();

    // A file longer than the catalog says fails the same way.
    TestFiles::Write(dir / "source/data/large.json", newLarge + "tail");
    // Here 2104 bytes arrive where the catalog lists 2100.
    EXPECT_FALSE(Finish(content.Download("data"))->Succeeded());
    EXPECT_EQ(TestFiles::Read(Cached("data/large.json")), kLarge);
}

namespace {
// The key is taken by value because the coroutine uses it again after suspending. The service and
// both flags are only referred to, so they must outlive the task.
Task<void> ClearThenDownload(ContentService& content, std::string key, bool* cleared, bool* downloaded) {
    *cleared = co_await content.ClearCacheAsync(key);
    // Returning here leaves the download flag false, so the test can tell a failed clear from a
    // finished flow.
    if (!*cleared) co_return;
    auto download = content.Download(key);
    *downloaded = co_await download->WhenDone();
    download->Release();
}
}  // namespace

TEST_P(ContentDownload, ClearingTheCacheRemovesTheKeysFilesOnly) {
    ASSERT_TRUE(Finish(content.Download("level"))->Succeeded());
    bool called = false;
    auto clear = content.ClearCache("data");
    // The callback is attached before any frame is stepped, so it is in place when the operation
    // completes.
    clear->OnCompleted([&](ContentOperation& op) { called = op.Succeeded(); });
    Finish(clear);
    EXPECT_TRUE(called);
    EXPECT_FALSE(fs::exists(Cached("data/small.json")));
    EXPECT_FALSE(fs::exists(Cached("data/large.json")));
    EXPECT_TRUE(fs::exists(Cached("scenes/Level.json")));
    // The scene file stayed cached, so "level" lacks just the two data files, 700 + 2100 bytes.
    EXPECT_EQ(SizeOf("level"), kSmall.size() + kLarge.size());

    bool cleared = false, downloaded = false;
    Task<void> flow = ClearThenDownload(content, "level", &cleared, &downloaded);
    // This time "level" is cleared, which takes the scene file too, and the flow then fetches all
    // three again. Waiting on the second flag covers both halves.
    ContentTest::StepUntil(app, [&] { return downloaded; });
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(downloaded);
    EXPECT_EQ(SizeOf("level"), 0u);
}

// Over HTTP the test holds the second file, so the first one's share is seen on its own.
TEST(ContentDownloadHttp, ProgressFollowsTheBytesAndNothingIsPlacedBeforeAllAreChecked) {
    LogCapture log;
    TestFiles::TempDir dir;
    ContentTest::WriteContent(dir / "source", {{"a.json", kSmall}, {"b.json", kLarge}}, {{"pair", {"a.json", "b.json"}}});
    ContentTest::HttpServer server(dir / "source");
    Application app;
    // The frames go on while the server holds a file back.
    app.GetService<JobService>().SetWaitForWork(false);
    auto& content = app.GetService<ContentService>();
    content.Configure({dir / "installed", server.Url(), dir / "player"});
    // The hold is set before the download starts, so the request for the second file cannot slip
    // past it.
    server.Hold("b.json");

    auto op = content.Download("pair");
    // 700 / (700 + 2100) = 0.25, the progress expected once the first file is in and the second
    // has sent nothing.
    const float share = static_cast<float>(kSmall.size()) / static_cast<float>(kSmall.size() + kLarge.size());
    // A request for the second file is the sign that the download has moved on from the first.
    ASSERT_TRUE(ContentTest::StepUntil(app, [&] { return server.Requests("b.json") > 0; }));
    // Two more frames give the operation time to show the bytes the worker has received.
    app.RunFrames(2);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(op->TotalBytes(), kSmall.size() + kLarge.size());
    EXPECT_EQ(op->Bytes(), kSmall.size());
    EXPECT_FLOAT_EQ(op->Fraction(), share);
    // The first file has fully arrived, yet it must not be in the cache while the other is
    // outstanding.
    EXPECT_FALSE(fs::exists(dir / "player/ContentCache/a.json"));

    server.Release("b.json");
    ASSERT_TRUE(ContentTest::StepUntil(app, [&] { return op->IsDone(); }));
    EXPECT_TRUE(op->Succeeded()) << op->Error();
    EXPECT_EQ(op->Fraction(), 1.f);
    EXPECT_EQ(TestFiles::Read(dir / "player/ContentCache/a.json"), kSmall);
}

TEST(ContentDownloadHttp, ReleasingARunningDownloadCancelsIt) {
    LogCapture log;
    TestFiles::TempDir dir;
    ContentTest::WriteContent(dir / "source", {{"a.json", kSmall}, {"b.json", kLarge}}, {{"pair", {"a.json", "b.json"}}});
    ContentTest::HttpServer server(dir / "source");
    Application app;
    // The frames go on while the server holds a file back.
    app.GetService<JobService>().SetWaitForWork(false);
    auto& content = app.GetService<ContentService>();
    content.Configure({dir / "installed", server.Url(), dir / "player"});
    // Holding the second file keeps the download running until the test releases the operation, so
    // the cancellation falls in the middle of it.
    server.Hold("b.json");
    bool called = false;
    auto op = content.Download("pair");
    op->OnCompleted([&](ContentOperation&) { called = true; });
    ASSERT_TRUE(ContentTest::StepUntil(app, [&] { return server.Requests("b.json") > 0; }));
    op->Release();
    // Lets the held response go so that the worker is not left waiting on the server and the
    // operation can come to an end.
    server.Release("b.json");
    ASSERT_TRUE(ContentTest::StepUntil(app, [&] { return op->IsDone(); }));
    EXPECT_FALSE(op->Succeeded());
    // Releasing gives up the callback too: the operation still becomes done, as not succeeded, but
    // must not report to its former user.
    EXPECT_FALSE(called);
    EXPECT_FALSE(std::filesystem::exists(dir / "player/ContentCache/a.json"));
    // Neither file may be placed, although the first one had been requested before the
    // cancellation.
    EXPECT_FALSE(std::filesystem::exists(dir / "player/ContentCache/b.json"));
}

TEST(ContentPaths, PathsThatLeaveTheContentFolderAreRejected) {
    struct Case {
        const char* path;
        bool safe;
    };
    // Accepted are relative names joined by single slashes. Refused are parent steps, absolute
    // paths, empty or "." parts, a trailing slash, the empty path, backslashes, drive letters and
    // control characters. Even "./a" is refused, although it would stay inside the folder.
    for (Case c : {Case{"scenes/Boot.json", true}, Case{"a", true}, Case{"a/b/c.json", true}, Case{"..", false},
                   Case{"../x.json", false}, Case{"a/../../x", false}, Case{"/etc/passwd", false}, Case{"a//b", false},
                   Case{"./a", false}, Case{"a/", false}, Case{"", false}, Case{"a\\..\\b", false},
                   Case{"C:/x", false}, Case{"a/\n", false}})
        EXPECT_EQ(IsSafeContentPath(c.path), c.safe) << c.path;
}

TEST(ContentPaths, ACatalogNamingAPathOutsideTheFolderFailsTheDownloadAndWritesNothing) {
    LogCapture log;
    TestFiles::TempDir dir;
    // The first path climbs out with a parent step, the second is absolute and would replace the
    // folder it is joined to.
    for (const char* evil : {"../escaped.json", "/tmp/escaped.json"}) {
        // The catalog is put together by hand because WriteContent would itself write a file at
        // the escaping path.
        TestFiles::Write(dir / "source/catalog.json",
                         std::string(R"({"files":{")") + evil +
                             R"(":{"size":2,"sha256":"44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a"}},)"
                             R"("keys":{"k":[")" + evil + R"("]}})");
        // A new application for each path keeps a catalog read in one round from affecting the
        // next.
        Application app;
        auto& content = app.GetService<ContentService>();
        content.Configure({dir / "installed", "file://" + (dir / "source").string(), dir / "player"});
        auto op = content.Download("k");
        ASSERT_TRUE(ContentTest::StepUntil(app, [&] { return op->IsDone(); }));
        EXPECT_FALSE(op->Succeeded());
        EXPECT_NE(op->Error().find("unsafe"), std::string::npos) << op->Error();
        EXPECT_FALSE(fs::exists(dir / "player/escaped.json"));
        // Reading by path is a second way in that does not go through a key or a download, so it
        // has to refuse the same paths itself.
        EXPECT_THROW(content.ReadFile(evil), LoadError);
    }
}

// The data folder setting must belong to the application and not to the process. The first
// application is destroyed before the second starts, and the second must fall back to its default
// folder.
TEST(ContentCacheFolder, TheDataFolderOneRunSetsIsNotTheNextOnes) {
    const fs::path elsewhere = fs::temp_directory_path() / "clawdrop-elsewhere";
    {
        Application first;
        first.GetService<DataFolder>().Set(elsewhere);
        // The cache folder follows the data folder without a call to Configure.
        EXPECT_EQ(first.GetService<ContentService>().CacheFolder(), elsewhere / "ContentCache");
    }
    Application second;
    EXPECT_NE(second.GetService<ContentService>().CacheFolder(), elsewhere / "ContentCache");
    EXPECT_EQ(second.GetService<ContentService>().CacheFolder(), second.GetService<DataFolder>().Resolve("") / "ContentCache");
}

// Checks two well-known digests, the empty input and "abc". Then it feeds "abc" in two pieces,
// since hashing in parts must give the same result as hashing the whole text at once.
TEST(Sha256, MatchesKnownDigests) {
    EXPECT_EQ(Sha256::HexOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::HexOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256 pieces;
    pieces.Update("a");
    pieces.Update("bc");
    EXPECT_EQ(pieces.FinishHex(), Sha256::HexOf("abc"));
}

}  // namespace
