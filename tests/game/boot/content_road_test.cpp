#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BootFixture.h"
#include "Quoril/DataSave/GameData.h"
#include "animation/AnimationClipLibrary.h"
#include "content/ContentCatalog.h"
#include "content/Sha256.h"
#include "engine/serialization/TestFiles.h"
#include "ui/StyleSheet.h"
#include "ui/UIAssets.h"

namespace {

namespace fs = std::filesystem;

class ContentRoad : public BootFixture {
protected:
    // A copy of the installed content to serve as the download source.
    void MakeSource() {
        fs::copy(Engine::ContentService::DefaultContentRoot(), source.Path() / "content", fs::copy_options::recursive);
    }
    // Replaces a file at the source and lists it, with the others changed so far, under "patch".
    void Change(const std::string& path, const std::string& from, const std::string& to) {
        fs::path file = source.Path() / "content" / path;
        std::string text = TestFiles::Read(file);
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << path << " lacks " << from;
        text.replace(at, from.size(), to);
        TestFiles::Write(file, text);
        fs::path catalogFile = source.Path() / "content" / "catalog.json";
        Engine::ContentCatalog catalog = Engine::ContentCatalog::Parse(TestFiles::Read(catalogFile));
        // The size and hash describe the edited text, so the entry has to be built after the
        // replace.
        catalog.AddFile({path, text.size(), Engine::Sha256::HexOf(text)});
        patched.push_back(path);
        // The whole list is set again each time: after the third Change one "patch" download
        // covers all three paths.
        catalog.SetKey("patch", patched);
        TestFiles::Write(catalogFile, catalog.ToText());
    }
    bool SheetHasRule(const std::string& selector) {
        // The sheet is requested anew on each call; one kept from before the download would not
        // show what UIAssets gives now.
        auto sheet = Engine::UI::UIAssets::Current().LoadStyleSheet("ui/LoaderOverlay.css");
        for (const auto& rule : sheet->Rules())
            for (const auto& s : rule.selectors)
                if (s.text == selector) return true;
        return false;
    }
    float RiseLength() {
        auto& clips = app.GetService<Engine::AnimationClipLibrary>();
        clips.EnsureContentLoaded();
        auto clip = clips.Find("FloatingText_Rise");
        // A missing clip gives -1, which neither expected length can equal.
        return clip ? clip->Length() : -1.f;
    }

    TestFiles::TempDir source;
    std::vector<std::string> patched;
};

TEST_F(ContentRoad, ARecordASheetAndAClipChangedAtTheSourceReachTheRunningGameAfterADownload) {
    MakeSource();
    Change("records/GameData.json", "\"CoinCount\": 0", "\"CoinCount\": 123");
    Change("ui/LoaderOverlay.css", ".loader {", ".patched { width: 7px; }\n.loader {");
    Change("animations/FloatingTexts.json", "\"length\": 0.8", "\"length\": 1.25");

    GameBootOptions options;
    options.dataDir = dataDir.string();
    options.contentUrl = "file://" + (source.Path() / "content").string();
    RegisterGame(app, options);
    ASSERT_TRUE(RunUntilScene("MainMenu"));
    auto& content = app.GetService<Engine::ContentService>();
    EXPECT_EQ(content.Records().Get<Quoril::DataSave::GameData>("GameData")->PlayerResourceData().CoinCount, 0.f);
    EXPECT_FALSE(SheetHasRule(".patched"));
    EXPECT_FLOAT_EQ(RiseLength(), 0.8f);

    auto download = content.Download("patch");
    // The download runs on a worker thread: give it a moment in each frame.
    for (int i = 0; i < 5000 && !download->IsDone(); ++i) {
        app.Step();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(download->Succeeded()) << download->Error();

    EXPECT_EQ(content.Records().Get<Quoril::DataSave::GameData>("GameData")->PlayerResourceData().CoinCount, 123.f);
    EXPECT_TRUE(SheetHasRule(".patched"));
    EXPECT_FLOAT_EQ(RiseLength(), 1.25f);
}

}  // namespace
