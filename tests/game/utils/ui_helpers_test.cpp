/*
 * Runs the UI helper functions against a live application with one document, one named element
 * and, where a test needs it, a camera. Layout and animation advance only with the frames, so a
 * change of style or scale is followed by stepped frames before the bounds or the animated value
 * are read. The placement test walks between three spaces: panel units with y down, screen pixels
 * with y up, and world units seen by an orthographic camera. Several tests pass null or unusable
 * input and expect a zero result or no change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "Scripts/Utils/ExtensionMethods.h"
#include "Scripts/Utils/VistelExtentions.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "ui/DropdownField.h"
#include "ui/Panel.h"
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
    float Scale() { return element->CurrentAnimValue(Engine::UI::AnimatedProperty::Scale).v[0]; }

    // Declared first and so destroyed last, after the element reference below it is released. The
    // two raw pointers are borrowed and must not be deleted here.
    Engine::Application app;
    Engine::GameObject* documentObject = nullptr;
    Engine::UI::UIDocument* document = nullptr;
    std::shared_ptr<VisualElement> element;
};

}  // namespace

TEST_F(UiHelpers, ClassSwitching) {
    element->AddClass("on");
    VistelExtentions::ChangeClasses(element.get(), "off", "on");
    EXPECT_TRUE(element->HasClass("off"));
    EXPECT_FALSE(element->HasClass("on"));
    // The old class has to be taken off before the new one is put on; the other order would leave
    // the element with neither when both names are equal.
    VistelExtentions::ChangeClasses(element.get(), "off", "off");
    EXPECT_TRUE(element->HasClass("off")) << "equal names leave the class present";

    element->AddClass("a");
    element->AddClass("b");
    // An empty list, a null list and a null element are all accepted and change nothing.
    std::vector<std::string> none;
    VistelExtentions::RemoveClasses(element.get(), none);
    VistelExtentions::RemoveClasses(element.get(), nullptr);
    VistelExtentions::RemoveClasses(nullptr, std::vector<std::string>{"a"});
    EXPECT_TRUE(element->HasClass("a") && element->HasClass("b"));
    VistelExtentions::RemoveClasses(element.get(), std::vector<std::string>{"a", "missing", "b"});
    EXPECT_FALSE(element->HasClass("a") || element->HasClass("b"));
    EXPECT_TRUE(element->HasClass("off"));
}

TEST_F(UiHelpers, AwaitablePulseGoesUpThenBackAndEndsAfterTheWayBack) {
    auto pulse = VistelExtentions::ScaleUpDownAnimationTask(element.get(), 1.5f, 100);
    float peak = 0.f;
    int frames = 0;
    int firstAtTarget = -1;
    // The limit of 100 frames ends the loop if the pulse never finishes, and the assertion after
    // it then fails.
    while (!pulse.IsDone() && frames < 100) {
        app.Step();
        ++frames;
        peak = std::max(peak, Scale());
        if (firstAtTarget < 0 && std::fabs(Scale() - 1.5f) < 1e-4f) firstAtTarget = frames;
    }
    ASSERT_TRUE(pulse.IsSucceeded());
    EXPECT_GE(firstAtTarget, 6) << "100 ms up at 60 frames a second";
    EXPECT_GE(frames, 12) << "the way back takes another 100 ms";
    // Both ways together are 200 ms, or 12 frames at 60 a second, and three more are allowed.
    EXPECT_LE(frames, 15);
    EXPECT_GE(peak, 1.5f);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
}

TEST_F(UiHelpers, FireAndForgetPulseReturnsToOne) {
    VistelExtentions::ScaleUpDownAnimation(element.get(), 2.f, 50);
    VistelExtentions::ScaleUpDownAnimation(element.get(), true, 2.f, 50);
    // The second pulse starts before the first has had a frame, and the scale must still end at 1.
    // With 50 ms each way, about 3 frames, frame 4 falls on the way back and frame 24 long after
    // it.
    app.RunFrames(4);
    EXPECT_GT(Scale(), 1.f);
    app.RunFrames(20);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
}

TEST_F(UiHelpers, ScreenToWorldNeedsACameraAndAFinitePoint) {
    // Has to run before the camera is created: later in this test the same null argument falls
    // back to the camera tagged MainCamera.
    EXPECT_EQ(ExtensionMethods::ScreenPosToWorldPos({100.f, 200.f}, nullptr, 10.f), Engine::Vector3());
    auto* cameraObject = Engine::GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto& camera = cameraObject->AddComponent<Engine::Camera>();
    camera.orthographicSize = 9.f;
    app.Step();
    const float inf = std::numeric_limits<float>::infinity();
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
    ASSERT_GT(bounds.w, 0.f);
    const float w = static_cast<float>(Engine::Screen::Width()), h = static_cast<float>(Engine::Screen::Height());
    Engine::Vector2 topLeft = ExtensionMethods::GetScreenCoordinate({0.f, 0.f}, root);
    EXPECT_FLOAT_EQ(topLeft.x, 0.f);
    EXPECT_FLOAT_EQ(topLeft.y, h);
    Engine::Vector2 bottomRight = ExtensionMethods::GetScreenCoordinate({bounds.Right(), bounds.Bottom()}, root);
    EXPECT_FLOAT_EQ(bottomRight.x, w);
    EXPECT_FLOAT_EQ(bottomRight.y, 0.f);
}

// The panel is scaled (reference 1080x1920 on a smaller headless screen) and its y runs down
// while the screen's runs up: each case fails when a conversion skips either.
TEST_F(UiHelpers, PlacementsBetweenPanelScreenAndWorld) {
    using Engine::UI::Length;
    using Engine::Vector2;
    auto* cameraObject = Engine::GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform().SetPosition({0.f, 0.f, -10.f});
    auto& camera = cameraObject->AddComponent<Engine::Camera>();
    // An orthographic size of 9 is half the view's height in world units, so the view spans -9 to
    // 9 in y and 9 times the aspect to either side in x.
    camera.orthographicSize = 9.f;
    Engine::UI::Panel& panel = *document->RootVisualElement()->GetPanel();
    VisualElement& root = panel.Root();
    // The lengths are panel units. The raw pointer stays usable after the local shared pointer is
    // gone because root keeps the element.
    auto box = [&](const char* name, float left, float top, float w, float h) {
        auto e = VisualElement::Create();
        e->SetName(name);
        e->Style().SetPosition(Engine::UI::Position::Absolute);
        e->Style().SetLeft(Length::Px(left));
        e->Style().SetTop(Length::Px(top));
        e->Style().SetWidth(Length::Px(w));
        e->Style().SetHeight(Length::Px(h));
        root.Add(e);
        return e.get();
    };
    VisualElement* target = box("target", 300.f, 400.f, 200.f, 100.f);
    VisualElement* moved = box("moved", 0.f, 0.f, 100.f, 50.f);
    app.Step();
    // At a scale of 1 a conversion that forgets the scale would still pass.
    ASSERT_LT(panel.Scale(), 1.f);
    const Vector2 size = panel.Size();
    const float halfHeight = 9.f, halfWidth = 9.f * camera.Aspect();
    auto settled = [&] {
        app.Step();
        return moved->WorldBound();
    };
    auto world = [](Engine::Vector3 v) { return Vector2{v.x, v.y}; };

    struct Case {
        const char* what;
        std::function<Vector2()> actual;
        Vector2 expected;
    };
    // The cases run in order on the same moved element, so each starts from what the one before
    // left. The expected values are worked out here, before the first case runs.
    const Case cases[] = {
        {"centred on another element", [&] {
             ExtensionMethods::AlignToCenterOf(moved, target);
             return settled().Center();
         }, target->WorldBound().Center()},
        {"screen point in the root's space",
         [&] { return ExtensionMethods::ScreenToLocal(root, {Engine::Screen::Width() / 2.f, Engine::Screen::Height() / 4.f}); },
         {size.x / 2.f, size.y * 0.75f}},
        {"centred on an object", [&] {
             // Half-way from the centre to the right and upper edges is three quarters across the
             // panel and, with y turned over, one quarter down.
             auto* thing = Engine::GameObject::Create("Thing");
             thing->transform().SetPosition({halfWidth / 2.f, halfHeight / 2.f, 0.f});
             ExtensionMethods::AlignToGameObject(moved, thing, &camera, &root);
             return settled().Center();
         }, {size.x * 0.75f, size.y * 0.25f}},
        {"an element's world position", [&] {
             // The 20 by 20 box starts 10 before the quarter point each way, so its centre lies on
             // it. A quarter across and down is half-way from the view's centre to its left and
             // upper edges.
             VisualElement* quarter = box("quarter", size.x / 4.f - 10.f, size.y / 4.f - 10.f, 20.f, 20.f);
             app.Step();
             return world(ExtensionMethods::GetWorldPosition(quarter));
         }, {-halfWidth / 2.f, halfHeight / 2.f}},
        {"moved to the top-left of the view", [&] {
             moved->Style().SetLeft(Length::Px(0.f));
             moved->Style().SetTop(Length::Px(0.f));
             ExtensionMethods::MoveToWorldPosition(moved, {-halfWidth, halfHeight, 0.f}, {1.f, 1.f});
             Engine::RectF r = settled();
             return Vector2{r.x, r.y};
         }, {0.f, 0.f}},
        {"moved to the world origin", [&] {
             ExtensionMethods::MoveToWorldPosition(moved, {0.f, 0.f, 0.f}, {1.f, 1.f});
             Engine::RectF r = settled();
             return Vector2{r.x, r.y};
         }, {size.x / 2.f, size.y / 2.f}},
        {"pulled back inside the bottom-right corner", [&] {
             // Measured from a left and top of 0, the 100 by 50 box reaches 70 past the right edge
             // and 250 past the bottom.
             moved->Style().SetTranslate(Vector2{size.x - 30.f, size.y + 200.f});
             settled();
             ExtensionMethods::ClampToScreenBounds(moved);
             Engine::RectF r = settled();
             return Vector2{r.Right(), r.Bottom()};
         }, {size.x, size.y}},
        {"one wider than the view is centred across it", [&] {
             // A box twice the panel's width cannot have both edges inside, so it is centred in x;
             // its y of 100 already fits and stays.
             moved->Style().SetWidth(Length::Px(size.x * 2.f));
             moved->Style().SetTranslate(Vector2{-500.f, 100.f});
             settled();
             ExtensionMethods::ClampToScreenBounds(moved, &camera);
             Engine::RectF r = settled();
             return Vector2{r.Center().x, r.y};
         }, {size.x / 2.f, 100.f}},
        {"height follows width", [&] {
             moved->Style().SetWidth(Length::Px(300.f));
             // The ratio is width over height: 300 / 1.5 = 200.
             ExtensionMethods::SetAspectRatio(moved, 1.5f);
             settled();
             Engine::RectF r = settled();
             return Vector2{r.w, r.h};
         }, {300.f, 200.f}},
    };
    for (const Case& c : cases) {
        Vector2 got = c.actual();
        EXPECT_NEAR(got.x, c.expected.x, 0.5f) << c.what;
        EXPECT_NEAR(got.y, c.expected.y, 0.5f) << c.what;
    }

    EXPECT_EQ(ExtensionMethods::GetWorldPosition(nullptr), Engine::Vector3());
    ExtensionMethods::AlignToGameObject(moved, nullptr, &camera, &root);
    // A ratio of 0 would mean dividing by it. The height checked next is the 200 left by the last
    // case, so that case has to stay last.
    ExtensionMethods::SetAspectRatio(moved, 0.f);
    EXPECT_NEAR(settled().h, 200.f, 0.5f) << "a bad ratio changes nothing";

    auto* parent = Engine::GameObject::Create("Parent");
    parent->transform().SetPosition({5.f, 5.f, 0.f});
    parent->transform().SetLocalScale({2.f, 2.f, 1.f});
    auto* child = Engine::GameObject::Create("Child", parent);
    child->transform().SetLocalPosition({1.f, 2.f, 3.f});
    child->transform().SetLocalRotation(30.f);
    child->transform().SetLocalScale({3.f, 3.f, 3.f});
    // The parent sits at (5, 5) with scale 2, so a child with local position zero would be at (5,
    // 5). The reset must clear the world position, while scale and rotation are cleared locally.
    ExtensionMethods::ResetTransformation(child->transform());
    EXPECT_EQ(child->transform().Position(), Engine::Vector3());
    EXPECT_EQ(child->transform().LocalScale(), Engine::Vector3(1.f, 1.f, 1.f));
    EXPECT_FLOAT_EQ(child->transform().LocalRotation(), 0.f);
}

TEST_F(UiHelpers, LocalizedChoicesSelectTheCurrentKeyQuietly) {
    auto* dropdown = document->RootVisualElement()->AddNew<Engine::UI::DropdownField>();
    int changes = 0;
    dropdown->RegisterValueChangedCallback<std::string>([&](auto&) { ++changes; }).Forget();
    app.Step();
    const std::vector<std::string> keys{"en", "fr", "de"};
    ExtensionMethods::UpdateLocalizedChoices(dropdown, {"English", "Francais", "Deutsch"}, "fr", keys);
    EXPECT_EQ(dropdown->Value(), "Francais");
    // Taken before the step, because the repaint that was asked for happens in the next frame.
    const size_t repaints = dropdown->RepaintCount();
    app.Step();
    EXPECT_GT(dropdown->RepaintCount(), repaints) << "a repaint was asked for";
    ExtensionMethods::UpdateLocalizedChoices(dropdown, {"Anglais", "Francais"}, "xx", keys);
    EXPECT_EQ(dropdown->Value(), "Francais") << "an unknown key keeps the choice";
    // The key's index picks the choice: de is at 2 in keys, but only choices 0 and 1 exist.
    ExtensionMethods::UpdateLocalizedChoices(dropdown, {"Anglais", "Francais"}, "de", keys);
    EXPECT_EQ(dropdown->Value(), "Francais") << "a key past the choices selects nothing new";
    EXPECT_EQ(changes, 0);
    dropdown->SetIndex(0);
    EXPECT_EQ(changes, 1) << "a plain choice still notifies";
}
