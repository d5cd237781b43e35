#include "ui/UIService.h"

#include <algorithm>

#include "ui/Panel.h"
#include "ui/Renderer.h"

namespace Engine::UI {

UIService::UIService(Application& app)
    : _app(app),
      _screen{static_cast<float>(app.Config().windowWidth), static_cast<float>(app.Config().windowHeight)} {
    _hook = app.AddHook(FramePhase::UI, [this] { Tick(_app.Time().unscaledDeltaTime); });
}

UIService::~UIService() {
    _app.RemoveHook(_hook);
    for (Panel* p : _panels) p->_service = nullptr;
}

UIService* UIService::Find() {
    Application* app = Application::CurrentOrNull();
    return app ? &app->GetService<UIService>() : nullptr;
}

UIService* UIService::FindExisting() {
    Application* app = Application::CurrentOrNull();
    return app ? app->FindService<UIService>() : nullptr;
}

void UIService::Tick(float unscaledDeltaSeconds) {
    const float deltaMs = unscaledDeltaSeconds * 1000.f;
    _nowMs += deltaMs;
    _animations.Tick(deltaMs);
    for (Panel* p : Panels()) p->Update(_nowMs);
}

void UIService::AddPanel(Panel& panel) {
    if (panel._service == this) return;
    if (panel._service) panel._service->RemovePanel(panel);
    panel._service = this;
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
    std::vector<Panel*> sorted = _panels;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Panel* a, const Panel* b) { return a->SortingOrder() < b->SortingOrder(); });
    return sorted;
}

void UIService::SetScreenSize(Vector2 pixels) {
    _screen = pixels;
    for (Panel* p : _panels) p->SetScreenSize(pixels);
}

bool UIService::DispatchPointerDown(Vector2 screenPos, int pointerId) {
    auto panels = Panels();
    bool taken = false;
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
        if (taken) (*it)->CancelPointer(pointerId);
        else taken = (*it)->DispatchPointerUp(screenPos, pointerId);
    }
    return taken;
}

void UIService::Draw(Canvas& canvas) {
    for (Panel* p : Panels()) Renderer::DrawPanel(*p, canvas);
}

}  // namespace Engine::UI
