#pragma once
#include <memory>
#include <vector>

#include "core/Application.h"
#include "core/Math.h"
#include "ui/ValueAnimation.h"

namespace Engine {
class Canvas;
class InputSystem;
class RenderService;
}

namespace Engine::UI {

class Panel;

// The UI of the running application: the unscaled UI clock, value animations, the panels on screen
// and their order, pointer input routing and drawing. Hooked at FramePhase::UI, where it advances
// animations, then each panel (scheduled callbacks, styles and transitions, layout). It takes the
// input system's pointer events and draws on the render service's overlay once that service exists.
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

    // The screen in pixels; panels scale to it. It follows the render service's screen (the
    // configured window size without one) until a size is set here.
    Vector2 ScreenSize() const { return _screen; }
    void SetScreenSize(Vector2 pixels);

    // Pointer input in screen pixels (y up), to the topmost panel that has an element there.
    bool DispatchPointerDown(Vector2 screenPos, int pointerId = 0);
    bool DispatchPointerMove(Vector2 screenPos, int pointerId = 0);
    bool DispatchPointerUp(Vector2 screenPos, int pointerId = 0);

    // Draws every panel onto a canvas the size of the screen.
    void Draw(Canvas& canvas);

private:
    void ApplyScreenSize(Vector2 pixels);
    void FollowRenderService();
    void Unhook();

    Application& _app;
    Application::HookId _hook = 0;
    InputSystem* _input = nullptr;
    uint64_t _downListener = 0, _moveListener = 0, _upListener = 0;
    RenderService* _render = nullptr;
    uint64_t _overlayListener = 0;
    uint64_t _shutdownListener = 0;
    bool _fixedScreen = false;
    bool _shutDown = false;
    double _nowMs = 0.0;
    AnimationRunner _animations;
    std::vector<Panel*> _panels;
    Vector2 _screen;
};

}  // namespace Engine::UI
