/*
 * Exercises class switching, scale pulses and the conversions between screen, world and panel on a
 * live application. The fixture puts one element into a document and steps a frame, and each test
 * then works on that element, on the document's root or on a camera it creates. Pulses advance
 * with the frames, so their tests step the application until the scale has come back to 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Scripts/Utils/ExtensionMethods.h"
#include "Scripts/Utils/VistelExtentions.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "ui/UIDocument.h"
#include "ui/VisualElement.h"

using Main::Project::Scripts::Utils::ExtensionMethods;
using Utils::VistelExtentions;
using Engine::UI::VisualElement;

namespace {

class UiHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        documentObject = Engine::GameObject::Create("Document");
        document = &documentObject->AddComponent<Engine::UI::UIDocument>();
        element = VisualElement::Create();
        element->SetName("Target");
        document->RootVisualElement()->Add(element);
        app.Step();
    }
    // The first component of the scale as animated at this moment, which is what the pulse tests
    // follow.
    float Scale() { return element->CurrentAnimValue(Engine::UI::AnimatedProperty::Scale).v[0]; }

    Engine::Application app;
    Engine::GameObject* documentObject = nullptr;
    Engine::UI::UIDocument* document = nullptr;
    std::shared_ptr<VisualElement> element;
};

}  // namespace

TEST_F(UiHelpers, ClassSwitching) {
    element->AddClass("on");
    // The second argument is the class to add and the third the one to take off.
    VistelExtentions::ChangeClasses(element.get(), "off", "on");
    EXPECT_TRUE(element->HasClass("off"));
    EXPECT_FALSE(element->HasClass("on"));
    VistelExtentions::ChangeClasses(element.get(), "off", "off");
    EXPECT_TRUE(element->HasClass("off")) << "equal names leave the class present";

    element->AddClass("a");
    element->AddClass("b");
    std::vector<std::string> none;
    VistelExtentions::RemoveClasses(element.get(), none);
    VistelExtentions::RemoveClasses(element.get(), nullptr);
    VistelExtentions::RemoveClasses(nullptr, std::vector<std::string>{"a"});
    EXPECT_TRUE(element->HasClass("a") && element->HasClass("b"));
    // A name the element does not have is passed over, and b after it is still removed.
    VistelExtentions::RemoveClasses(element.get(), std::vector<std::string>{"a", "missing", "b"});
    EXPECT_FALSE(element->HasClass("a") || element->HasClass("b"));
    EXPECT_TRUE(element->HasClass("off"));
}

TEST_F(UiHelpers, AwaitablePulseGoesUpThenBackAndEndsAfterTheWayBack) {
    auto pulse = VistelExtentions::ScaleUpDownAnimationTask(element.get(), 1.5f, 100);
    float peak = 0.f;
    int frames = 0;
    // -1 marks that the target has not been reached; the loop stores only the first frame within
    // 0.0001 of 1.5.
    int firstAtTarget = -1;
    while (!pulse.IsDone() && frames < 100) {
        app.Step();
        ++frames;
        peak = std::max(peak, Scale());
        if (firstAtTarget < 0 && std::fabs(Scale() - 1.5f) < 1e-4f) firstAtTarget = frames;
    }
    ASSERT_TRUE(pulse.IsSucceeded());
    EXPECT_GE(firstAtTarget, 6) << "100 ms up at 60 frames a second";
    EXPECT_GE(frames, 12) << "the way back takes another 100 ms";
    EXPECT_LE(frames, 15);
    EXPECT_GE(peak, 1.5f);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
}

TEST_F(UiHelpers, FireAndForgetPulseReturnsToOne) {
    VistelExtentions::ScaleUpDownAnimation(element.get(), 2.f, 50);
    VistelExtentions::ScaleUpDownAnimation(element.get(), true, 2.f, 50);
    // Four frames at 60 a second are about 67 ms, past the 50 ms up and before the 100 ms at which
    // the scale is back.
    app.RunFrames(4);
    EXPECT_GT(Scale(), 1.f);
    app.RunFrames(20);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
}

TEST_F(UiHelpers, ScreenToWorldNeedsACameraAndAFinitePoint) {
    // No camera exists yet, so null has nothing to fall back on and the result is the zero vector.
    EXPECT_EQ(ExtensionMethods::ScreenPosToWorldPos({100.f, 200.f}, nullptr, 10.f), Engine::Vector3());
    auto* cameraObject = Engine::GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto& camera = cameraObject->AddComponent<Engine::Camera>();
    camera.orthographicSize = 9.f;
    app.Step();
    const float inf = std::numeric_limits<float>::infinity();
    // Infinity is tried with the fallback camera and NaN with the camera passed in, so both ways
    // of choosing it meet an unusable point.
    EXPECT_EQ(ExtensionMethods::ScreenPosToWorldPos({inf, 200.f}, nullptr, 10.f), Engine::Vector3());
    EXPECT_EQ(ExtensionMethods::ScreenPosToWorldPos({100.f, std::nanf("")}, &camera, 10.f), Engine::Vector3());
    Engine::Vector2 centre{Engine::Screen::Width() / 2.f, Engine::Screen::Height() / 2.f};
    Engine::Vector3 world = ExtensionMethods::ScreenPosToWorldPos(centre, nullptr, 10.f);
    Engine::Vector3 expected = camera.ScreenToWorldPoint({centre.x, centre.y, 10.f});
    EXPECT_FLOAT_EQ(world.x, expected.x);
    EXPECT_FLOAT_EQ(world.y, expected.y);
}

TEST_F(UiHelpers, PanelCornersMapToScreenCornersWithYUp) {
    VisualElement& root = *document->RootVisualElement();
    Engine::RectF bounds = root.WorldBound();
    // With no width the left and right corners would coincide and the mapping below would prove
    // nothing.
    ASSERT_GT(bounds.w, 0.f);
    const float w = static_cast<float>(Engine::Screen::Width()), h = static_cast<float>(Engine::Screen::Height());
    Engine::Vector2 topLeft = ExtensionMethods::GetScreenCoordinate({0.f, 0.f}, root);
    EXPECT_FLOAT_EQ(topLeft.x, 0.f);
    EXPECT_FLOAT_EQ(topLeft.y, h);
    // The opposite corner checks the scale as well: the panel's right and bottom must come out as
    // w and 0.
    Engine::Vector2 bottomRight = ExtensionMethods::GetScreenCoordinate({bounds.Right(), bounds.Bottom()}, root);
    EXPECT_FLOAT_EQ(bottomRight.x, w);
    EXPECT_FLOAT_EQ(bottomRight.y, 0.f);
}
