#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Boot/GameBoot.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/Log.h"
#include "ui/Panel.h"
#include "ui/PanelSettings.h"
#include "ui/UIService.h"
#include "ui/VisualTreeAsset.h"

namespace UiControlsTest {

// A headless application with the game's element types and one panel on the UI service that maps
// one unit to one pixel of a 1080 x 1920 screen; documents are cloned into its root.
class UiControlsFixture : public ::testing::Test {
protected:
    UiControlsFixture() {
        RegisterGameTypes();
        app.GetService<Engine::ContentService>().Configure({});
        auto settings = std::make_shared<Engine::UI::PanelSettings>("test");
        settings->SetScaleMode(Engine::UI::ScaleMode::ConstantPixelSize);
        panel.SetPanelSettings(settings);
        ui.AddPanel(panel);
        ui.SetScreenSize({1080.f, 1920.f});
    }

    Engine::UI::VisualElement& Root() { return panel.Root(); }
    // Clones markup (the body of a <UI> document) into the panel and runs a frame to lay it out.
    void Load(const std::string& body) {
        Engine::UI::VisualTreeAsset::Parse("<UI>" + body + "</UI>", "test.xml")->CloneTree(Root());
        Frames();
    }
    void Frames(int n = 1) { app.RunFrames(n); }
    // A press and a release at the centre of the element: a click on whatever is under it.
    void ClickOn(Engine::UI::VisualElement& e) {
        const Engine::RectF b = e.WorldBound();
        const Engine::Vector2 centre{b.x + b.w / 2.f, b.y + b.h / 2.f};
        panel.PointerDownAt(centre);
        panel.PointerUpAt(centre);
    }

    Engine::LogCapture log;
    Engine::Application app;
    Engine::UI::UIService& ui = app.GetService<Engine::UI::UIService>();
    Engine::UI::Panel panel;
};

}  // namespace UiControlsTest
