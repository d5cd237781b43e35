#pragma once
#include <memory>
#include <vector>

#include "core/Application.h"
#include "core/Math.h"
#include "ui/ValueAnimation.h"

namespace Engine {
class Canvas;
}

namespace Engine::UI {

class Panel;

// The UI of the running application: the unscaled UI clock, value animations, the panels on screen
// and their order, pointer input routing and drawing. Hooked at FramePhase::UI, where it advances
// animations, then each panel (scheduled callbacks, styles and transitions, layout).
class UIService : public Service {
public:
    explicit UIService(Application& app);
    ~UIService() override;

    // The service of the current application (made on first use); null without an application.
    static UIService* Find();
    // The service if it already exists (never makes one).
    static UIService* FindExisting();

    // Milliseconds of unscaled time the UI has run.
    double NowMs() const { return _nowMs; }
    // One UI step; the frame hook calls it with the frame's unscaled delta.
    void Tick(float unscaledDeltaSeconds);
    AnimationRunner& Animations() { return _animations; }

    // Panels on screen, drawn in ascending sorting order (ties in the order added).
    void AddPanel(Panel& panel);
    void RemovePanel(Panel& panel);
    std::vector<Panel*> Panels() const;

    // The screen in pixels; panels scale to it. Starts at the application's window size.
    Vector2 ScreenSize() const { return _screen; }
    void SetScreenSize(Vector2 pixels);

    // Pointer input in screen pixels (y up), to the topmost panel that has an element there.
    bool DispatchPointerDown(Vector2 screenPos, int pointerId = 0);
    bool DispatchPointerMove(Vector2 screenPos, int pointerId = 0);
    bool DispatchPointerUp(Vector2 screenPos, int pointerId = 0);

    // Draws every panel onto a canvas the size of the screen.
    void Draw(Canvas& canvas);

private:
    Application& _app;
    Application::HookId _hook = 0;
    double _nowMs = 0.0;
    AnimationRunner _animations;
    std::vector<Panel*> _panels;
    Vector2 _screen;
};

}  // namespace Engine::UI
