#pragma once
#include <memory>
#include <vector>

#include "core/Application.h"
#include "core/Math.h"
#include "ui/TextLayout.h"
#include "ui/ValueAnimation.h"

namespace Engine {
class Canvas;
class InputSystem;
class RenderService;
class TextCache;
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

    // What this application's text is laid out with: its fonts (the text cache service), else
    // the fixed-advance estimate. A measurer set here replaces it (null: back to the fonts).
    TextMeasurer& Measurer();
    void SetTextMeasurer(std::shared_ptr<TextMeasurer> measurer);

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
    // Into a buffer the caller keeps, so that once it has grown the frame's walks allocate nothing.
    void SortPanelsInto(std::vector<Panel*>& out) const;
    void FollowRenderService();
    void Unhook();

    Application& _app;
    Subscription _hook;
    InputSystem* _input = nullptr;
    TextCache* _text = nullptr;
    Subscription _downListener, _moveListener, _upListener;
    RenderService* _render = nullptr;
    Subscription _overlayListener;
    Subscription _shutdownListener;
    bool _fixedScreen = false;
    bool _shutDown = false;
    double _nowMs = 0.0;
    AnimationRunner _animations;
    std::shared_ptr<TextMeasurer> _measurer;
    std::vector<Panel*> _panels;
    std::vector<Panel*> _tickOrder, _drawOrder;
    Vector2 _screen;
};

}  // namespace Engine::UI
