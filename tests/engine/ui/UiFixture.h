#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Application.h"
#include "ui/Panel.h"
#include "ui/StyleSheet.h"
#include "ui/UIService.h"
#include "ui/VisualElement.h"

namespace UiTest {

using namespace Engine;
using namespace Engine::UI;

// A headless application (fixed 1/60 s frames) with one panel on the UI service. The panel maps one
// unit to one pixel over a 400 x 300 screen unless a test changes it.
class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        auto settings = std::make_shared<PanelSettings>("test");
        settings->SetScaleMode(ScaleMode::ConstantPixelSize);
        panel.SetPanelSettings(settings);
        ui.AddPanel(panel);
        ui.SetScreenSize({400.f, 300.f});
    }

    VisualElement& Root() { return panel.Root(); }
    void UseSheet(const std::string& css) { Root().AddStyleSheet(StyleSheet::Parse(css, "test.css")); }
    template <class T = VisualElement>
    T* AddChild(VisualElement& parent, const std::string& name = {}) {
        T* e = parent.AddNew<T>();
        e->SetName(name);
        return e;
    }
    void Frames(int n = 1) { app.RunFrames(n); }

    Application app;
    UIService& ui = app.GetService<UIService>();
    Panel panel;
};

}  // namespace UiTest
