/*
 * Runs the example components and the scene switcher inside a live application and judges them by
 * their effects: files in the cache, the active scene and their own Finished state. The fixture
 * adds a key to the source's catalog that the installed catalog lacks, so a key becomes known only
 * once a download has brought the new catalog. Each test starts a component on a fresh object and
 * steps frames until it is done or a limit is reached.
 */
#include <filesystem>

#include "BootScreensFixture.h"
#include "Quoril/AssetLoader/ContentExamples.h"
#include "Quoril/AssetLoader/SceneSwitcher.h"
#include "content/ComponentRegistry.h"

namespace {

namespace fs = std::filesystem;
using Quoril::AssetLoader::ClearCacheExample;
using Quoril::AssetLoader::DownloadExample;

// The key's only file, named by its path relative to both the source root and the cache folder.
constexpr const char* kKeyFile = "scenes/Boot.json";

// The content source offers the examples' key; the installed catalog does not know it.
class ContentExamples : public BootScreens {
protected:
    void SetUp() override {
        BootScreens::SetUp();
        // Start looks each component up in the registry, so the types must be registered before a
        // test body runs.
        RegisterGameTypes();
        const std::string url = MakeSource();
        const fs::path catalog = SourceRoot() / "catalog.json";
        std::string text = TestFiles::Read(catalog);
        const size_t at = text.find("\"keys\": {");
        ASSERT_NE(at, std::string::npos);
        // The searched text is nine characters long, so the entry lands right after the opening
        // brace. Its trailing comma relies on another key following it.
        text.insert(at + 9, "\"assetKey\": [\"" + std::string(kKeyFile) + "\"], ");
        TestFiles::Write(catalog, text);
        // Configuring comes after the catalog is rewritten, so the service cannot see the source
        // without the added key.
        content().Configure({{}, url, dataDir});
    }
    Engine::ContentService& content() { return app.GetService<Engine::ContentService>(); }
    bool Cached() { return fs::exists(content().CacheFolder() / kKeyFile); }
    template <class T>
    T& Start() {
        auto* object = Engine::GameObject::Create(typeid(T).name());
        const auto* entry = Engine::ComponentRegistry::Find(std::type_index(typeid(T)));
        EXPECT_NE(entry, nullptr) << "content can name it";
        return object->AddComponent<T>();
    }
    template <class T>
    bool RunUntilFinished(T& component, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !component.Finished(); ++i) app.Step();
        return component.Finished();
    }
};

}  // namespace

TEST_F(ContentExamples, TheDownloadExampleFetchesTheKeyIntoTheCache) {
    auto& example = Start<DownloadExample>();
    ASSERT_TRUE(RunUntilFinished(example));
    EXPECT_TRUE(Cached());
    EXPECT_FALSE(content().Busy()) << "nothing is left running once the handle is released";
}

TEST_F(ContentExamples, TheClearCacheExampleDownloadsOnlyAfterTheCacheWasCleared) {
    // Before any download the catalog in use does not know the key: the clearing fails.
    auto& refused = Start<ClearCacheExample>();
    ASSERT_TRUE(RunUntilFinished(refused));
    EXPECT_FALSE(Cached()) << "no download after a failed clearing";

    auto& first = Start<DownloadExample>();
    ASSERT_TRUE(RunUntilFinished(first));
    ASSERT_TRUE(Cached());
    // The downloaded catalog knows it now: clearing removes the copy and the download brings it back.
    TestFiles::Write(content().CacheFolder() / kKeyFile, "stale");
    // The "stale" text proves a real refresh: had the clearing or the download been skipped, it
    // would still be there and the comparison below would fail.
    auto& refresh = Start<ClearCacheExample>();
    ASSERT_TRUE(RunUntilFinished(refresh));
    ASSERT_TRUE(Cached());
    EXPECT_EQ(TestFiles::Read(content().CacheFolder() / kKeyFile), TestFiles::Read(SourceRoot() / kKeyFile));
}

TEST_F(ContentExamples, TheSceneSwitcherOutlivesSceneChangesAndWaitsTenScaledSeconds) {
    app.Scenes().RegisterBuiltInScene("Elsewhere", [](Engine::Scene&) {});
    auto& switcher = Start<SceneSwitcher>();
    // The handle tells whether the component survived the scene change before the plain reference
    // is used again.
    Engine::Handle<SceneSwitcher> handle(&switcher);
    app.Scenes().LoadScene("Elsewhere", Engine::SceneSource::BuiltIn);
    Engine::Time::SetTimeScale(2.f);
    // 290 frames at double speed are about 9.67 scaled seconds, just short of ten; the 20 further
    // frames bring it to about 10.33.
    app.RunFrames(290);
    ASSERT_TRUE(handle.IsAlive());
    EXPECT_EQ(app.Scenes().ActiveScene().Name(), "Elsewhere");
    EXPECT_FALSE(switcher.Finished());
    app.RunFrames(20);
    EXPECT_TRUE(switcher.Finished()) << "ten seconds at twice the speed take five";
    // The scale is set through a static call, so it is put back for the tests that follow.
    Engine::Time::SetTimeScale(1.f);
}
