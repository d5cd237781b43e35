#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "Quoril/AssetLoader/AssetLoader.h"
#include "Quoril/AssetLoader/AssetLoaderUIMediator.h"
#include "content/ContentCatalog.h"
#include "content/Sha256.h"
#include "engine/serialization/TestFiles.h"
#include "game/boot/BootFixture.h"
#include "render/RenderService.h"
#include "ui/InlineStyle.h"
#include "ui/Label.h"

// The game booted the way the program boots it: splash, download screen, "Startup".
class BootScreens : public BootFixture {
protected:
    void Boot(const std::string& contentUrl = "", long stallSeconds = 30) {
        GameBootOptions options;
        options.dataDir = dataDir.string();
        options.contentUrl = contentUrl;
        options.throughSplash = true;
        options.loadFirstScene = false;
        RegisterGame(app, options);
        auto& content = app.GetService<Engine::ContentService>();
        Engine::ContentSettings settings = content.Settings();
        settings.stallSeconds = stallSeconds;
        content.Configure(settings);
        first = app.Scenes().LoadScene(FirstScene(options), Engine::SceneSource::BuiltIn);
    }

    // A copy of the installed content to serve as the content source.
    std::string MakeSource() {
        std::filesystem::copy(Engine::ContentService::DefaultContentRoot(), SourceRoot(),
                              std::filesystem::copy_options::recursive);
        return "file://" + SourceRoot().string();
    }
    std::filesystem::path SourceRoot() const { return source.Path() / "content"; }
    // Changes a file at the source; published, its catalog entry follows, else the file no longer
    // matches the catalog the source serves.
    void ChangeAtSource(const std::string& path, const std::string& from, const std::string& to, bool published) {
        const std::filesystem::path file = SourceRoot() / path;
        std::string text = TestFiles::Read(file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << path << " lacks " << from;
        text.replace(at, from.size(), to);
        TestFiles::Write(file, text);
        if (!published) return;
        const std::filesystem::path catalogFile = SourceRoot() / "catalog.json";
        Engine::ContentCatalog catalog = Engine::ContentCatalog::Parse(TestFiles::Read(catalogFile));
        catalog.AddFile({path, text.size(), Engine::Sha256::HexOf(text)});
        TestFiles::Write(catalogFile, catalog.ToText());
    }

    Engine::Scene& Active() { return app.Scenes().ActiveScene(); }
    bool On(const std::string& scene) { return Active().Name() == scene && Active().IsActivated(); }
    Quoril::AssetLoader::AssetLoader* Loader() { return Active().FindComponent<Quoril::AssetLoader::AssetLoader>(); }
    Quoril::AssetLoader::AssetLoaderUIMediator* Screen() {
        return Active().FindComponent<Quoril::AssetLoader::AssetLoaderUIMediator>();
    }
    // The screen's label and bar, read while it is on ("(gone)" and -1 after).
    std::string Label() { return Screen() ? Screen()->InfoLabel()->Text() : "(gone)"; }
    float Bar() { return Screen() ? Screen()->Bar()->Style().GetScale().value_or(Engine::Vector2{-1.f, -1.f}).x : -1.f; }
    float DuckY() { return Loader()->duck->transform().Position().y; }
    float WaterY() { return Loader()->water->transform().LocalScale().y; }

    // Steps through the download screen until "Startup" opens, keeping each new label text.
    std::vector<std::string> LabelsUntilStartup(int maxFrames = 3000) {
        std::vector<std::string> labels;
        for (int i = 0; i < maxFrames && !On("Startup") && !On("MainMenu"); ++i) {
            if (On("AssetLoader") && (labels.empty() || labels.back() != Label())) labels.push_back(Label());
            app.Step();
        }
        return labels;
    }

    void Resize(int width, int height) { app.GetService<Engine::RenderService>().SetScreenSize(width, height); }

    TestFiles::TempDir source;
    std::shared_ptr<Engine::SceneLoadOperation> first;
};
