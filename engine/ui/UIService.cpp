/*
 * Drives the panels on screen from the frame hook, the pointer listeners and the render overlay. A
 * tick moves the clock, picks up the render service and its screen size, runs the animations and
 * then updates the panels, so they work on this frame's animated values. Drawing goes from the
 * lowest sorting order to the highest and pointer input the other way, so the panel drawn last is
 * asked first. Panels are borrowed: AddPanel and RemovePanel keep the list and each panel's
 * _service pointer in step.
 */
#include "ui/UIService.h"

#include <algorithm>

#include "input/InputSystem.h"
#include "render/RenderService.h"
#include "render/Screen.h"
#include "render/TextCache.h"
#include "ui/Panel.h"
#include "ui/UIRenderer.h"

namespace Engine::UI {

UIService::UIService(Application& app)
    : _app(app),
      _screen{static_cast<float>(app.Config().windowWidth), static_cast<float>(app.Config().windowHeight)} {
    _hook = app.AddHook(FramePhase::UI, [this] { Tick(_app.Time().unscaledDeltaTime); });
    // Made before this service, the input system and the text cache outlive it.
    _input = &app.GetService<InputSystem>();
    _text = &app.GetService<TextCache>();
    _downListener = _input->pointerDown.Add([this](const PointerEvent& e) {
        if (DispatchPointerDown(e.position)) _input->ClaimPointer();
    });
    _moveListener = _input->pointerMove.Add([this](const PointerEvent& e) { DispatchPointerMove(e.position); });
    _upListener = _input->pointerUp.Add([this](const PointerEvent& e) { DispatchPointerUp(e.position); });
    // The render service may go first at shutdown: let go of it before services are destroyed.
    _shutdownListener = app.shuttingDown.Add([this] { Unhook(); });
    FollowRenderService();
}

UIService::~UIService() {
    Unhook();
    _shutdownListener.Dispose();
    _hook.Dispose();
    // A panel can outlive the service; without this, a later AddPanel elsewhere would call
    // RemovePanel on a destroyed object.
    for (Panel* p : _panels) p->_service = nullptr;
}

// Runs at shutdown and again from the destructor; the null _input keeps the second pass off the
// input listeners. _shutDown stops a later tick from attaching to the render service again.
void UIService::Unhook() {
    _shutDown = true;
    _overlayListener.Dispose();
    _render = nullptr;
    if (_input) {
        _downListener.Dispose();
        _moveListener.Dispose();
        _upListener.Dispose();
    }
    _input = nullptr;
}

void UIService::FollowRenderService() {
    // The render service may be made after this one, so the lookup is repeated each tick until it
    // succeeds.
    if (!_render && !_shutDown) {
        if (RenderService* rs = _app.FindService<RenderService>()) {
            _render = rs;
            _overlayListener = rs->overlayDraw.Add([this](Canvas& canvas) { Draw(canvas); });
        }
    }
    if (!_fixedScreen) {
        Vector2 screen{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
        // A screen without a size is ignored, which keeps the last known one, and an unchanged
        // size spares the panels a call.
        if (screen.x > 0.f && screen.y > 0.f && screen != _screen) ApplyScreenSize(screen);
    }
}

UIService* UIService::Find() {
    Application* app = Application::CurrentOrNull();
    return app ? &app->GetService<UIService>() : nullptr;
}

UIService* UIService::FindExisting() {
    Application* app = Application::CurrentOrNull();
    return app ? app->FindService<UIService>() : nullptr;
}

TextMeasurer& UIService::Measurer() {
    if (!_measurer) _measurer = std::make_shared<FontTextMeasurer>(*_text);
    return *_measurer;
}

void UIService::SetTextMeasurer(std::shared_ptr<TextMeasurer> measurer) { _measurer = std::move(measurer); }

void UIService::Tick(float unscaledDeltaSeconds) {
    const float deltaMs = unscaledDeltaSeconds * 1000.f;
    _nowMs += deltaMs;
    if (!_shutDown) FollowRenderService();
    _animations.Tick(deltaMs);
    SortPanelsInto(_tickOrder);
    for (Panel* p : _tickOrder) p->Update(_nowMs);
}

void UIService::AddPanel(Panel& panel) {
    if (panel._service == this) return;
    if (panel._service) panel._service->RemovePanel(panel);
    panel._service = this;
    // The clock and screen are handed over at once, since a screen size is otherwise sent only
    // when it changes.
    panel.SetNow(_nowMs);
    panel.SetScreenSize(_screen);
    _panels.push_back(&panel);
}

void UIService::RemovePanel(Panel& panel) {
    auto it = std::find(_panels.begin(), _panels.end(), &panel);
    if (it == _panels.end()) return;
    _panels.erase(it);
    panel._service = nullptr;
}

std::vector<Panel*> UIService::Panels() const {
    std::vector<Panel*> sorted;
    SortPanelsInto(sorted);
    return sorted;
}

void UIService::SortPanelsInto(std::vector<Panel*>& out) const {
    out.assign(_panels.begin(), _panels.end());
    // Stable without the temporary buffer a library stable sort takes; the list is short and
    // nearly always in order already.
    for (size_t i = 1; i < out.size(); ++i) {
        // Insertion sort: with orders 0, 5, 5, 2 the last step shifts both fives right and puts 2
        // second, giving 0, 2, 5, 5. The strict comparison keeps equal orders as they were added.
        Panel* p = out[i];
        size_t j = i;
        for (; j > 0 && p->SortingOrder() < out[j - 1]->SortingOrder(); --j) out[j] = out[j - 1];
        out[j] = p;
    }
}

void UIService::SetScreenSize(Vector2 pixels) {
    _fixedScreen = true;
    ApplyScreenSize(pixels);
}

void UIService::ApplyScreenSize(Vector2 pixels) {
    _screen = pixels;
    for (Panel* p : _panels) p->SetScreenSize(pixels);
}

bool UIService::DispatchPointerDown(Vector2 screenPos, int pointerId) {
    auto panels = Panels();
    bool taken = false;
    // Runs from the topmost panel down. Once one takes the press, the panels below get a cancel
    // for this pointer instead of the press.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        if (taken) (*it)->CancelPointer(pointerId);
        else taken = (*it)->DispatchPointerDown(screenPos, pointerId);
    }
    return taken;
}

bool UIService::DispatchPointerMove(Vector2 screenPos, int pointerId) {
    auto panels = Panels();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if ((*it)->DispatchPointerMove(screenPos, pointerId)) return true;
    return false;
}

bool UIService::DispatchPointerUp(Vector2 screenPos, int pointerId) {
    auto panels = Panels();
    bool taken = false;
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        // A press begun on a lower panel ends here with a cancel when a panel above takes the
        // release.
        if (taken) (*it)->CancelPointer(pointerId);
        else taken = (*it)->DispatchPointerUp(screenPos, pointerId);
    }
    return taken;
}

void UIService::Draw(Canvas& canvas) {
    SortPanelsInto(_drawOrder);
    for (Panel* p : _drawOrder) UIRenderer::DrawPanel(*p, canvas);
}

}  // namespace Engine::UI
