#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Event.h"
#include "core/Math.h"
#include "ui/PanelSettings.h"
#include "ui/VisualElement.h"

namespace Engine::UI {

// The root of one UI tree on screen: it resolves styles, runs transitions and scheduled callbacks,
// lays the tree out, and turns pointer input into element events. Panel space is in reference
// pixels with y down from the top-left; the screen is in pixels with y up from the bottom-left.
class UIService;

class Panel {
public:
    Panel();
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // The root element: sized to the whole panel, ignored by picking.
    VisualElement& Root() { return *_root; }
    const std::shared_ptr<VisualElement>& RootPtr() const { return _root; }

    // Null settings use a default (scale with the screen against 1080x1920, matching width).
    void SetPanelSettings(std::shared_ptr<PanelSettings> settings);
    const std::shared_ptr<PanelSettings>& Settings() const { return _settings; }

    void SetScreenSize(Vector2 pixels);
    Vector2 ScreenSize() const { return _screen; }
    // Screen pixels per panel unit.
    float Scale() const { return _scale; }
    // Panel size in panel units.
    Vector2 Size() const { return _size; }
    Vector2 ScreenToPanel(Vector2 screenPixelsYUp) const;
    Vector2 PanelToScreen(Vector2 panelPoint) const;

    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    // One UI step at nowMs on the unscaled UI clock: scheduled callbacks, styles and transitions,
    // layout and geometry events, repaints of custom content. Nothing happens when nothing changed.
    void Update(double nowMs);
    // Styles and layout brought up to date now, at the current clock (tests, tools).
    void Validate() { Update(_now); }
    double Now() const { return _now; }
    // Starts the panel's clock at a time (a service does it when the panel joins it).
    void SetNow(double nowMs) { _now = nowMs; }
    // Ends a press without a release (another panel took it): no up or click events.
    void CancelPointer(int pointerId = 0);

    // The topmost pickable, enabled element under a panel point, or null.
    VisualElement* Pick(Vector2 panelPoint);
    // Pointer input in screen pixels (y up). True when an element took the event.
    bool DispatchPointerDown(Vector2 screenPos, int pointerId = 0);
    bool DispatchPointerMove(Vector2 screenPos, int pointerId = 0);
    bool DispatchPointerUp(Vector2 screenPos, int pointerId = 0);
    // The same in panel coordinates.
    bool PointerDownAt(Vector2 panelPos, int pointerId = 0);
    bool PointerMoveAt(Vector2 panelPos, int pointerId = 0);
    bool PointerUpAt(Vector2 panelPos, int pointerId = 0);

    // Counters for tests and benchmarks.
    uint64_t StylePasses() const { return _stylePasses; }
    uint64_t LayoutPasses() const { return _layoutPasses; }
    size_t RunningTransitionCount() const;
    bool IsDirty() const { return _styleDirty || _layoutDirty; }

    // Bumped whenever anything may have moved: world transforms cache against it.
    uint64_t TransformStamp() const { return _transformStamp; }

    // Whether a style pass met a sheet with a pseudo-class left of a selector's last compound:
    // from then on a pointer state change restyles the element's whole subtree.
    bool PseudoInAncestorsSeen() const { return _pseudoInAncestors; }

    // Elements report here.
    void RequestStyle() { _styleDirty = true; }
    void RequestLayout() {
        _layoutDirty = true;
        ++_transformStamp;
    }
    void RequestRepaint(VisualElement& e);
    void ElementAttached(VisualElement& e);
    void ElementDetached(VisualElement& e);
    void ScheduleAdded(VisualElement& e, ScheduledItem& item);
    void TransitionsStarted(VisualElement& e);
    void BumpTransform() { ++_transformStamp; }

    // Raised after a layout pass.
    Event<> layoutDone;

    // The service the panel is on, or null.
    UIService* OwningService() const { return _service; }

private:
    friend class StyleResolver;
    friend class LayoutEngine;
    friend class UIService;

    void SettingsChanged();
    void RecomputeSize();
    void RunScheduled();
    void AdvanceTransitions();
    void RunRepaints();
    void UpdateHover(VisualElement* target, Vector2 panelPos, int pointerId);
    VisualElement* PickIn(VisualElement& e, Vector2 p);

    UIService* _service = nullptr;
    std::shared_ptr<VisualElement> _root;
    std::shared_ptr<PanelSettings> _settings;
    Subscription _settingsSubscription;
    Vector2 _screen{1080.f, 1920.f};
    float _scale = 1.f;
    Vector2 _size{1080.f, 1920.f};
    int _sortingOrder = 0;
    double _now = 0.0;
    bool _styleDirty = true;
    bool _layoutDirty = true;
    bool _pseudoInAncestors = false;
    bool _inUpdate = false;
    uint64_t _transformStamp = 1;
    uint64_t _stylePasses = 0;
    uint64_t _layoutPasses = 0;

    std::vector<VisualElement*> _scheduledElements;
    std::vector<VisualElement*> _transitioning;
    std::vector<VisualElement*> _repaints;

    struct PointerState {
        int id = 0;
        std::vector<std::weak_ptr<VisualElement>> hover;   // target first, then ancestors
        std::vector<std::weak_ptr<VisualElement>> active;  // while pressed
        std::weak_ptr<VisualElement> down;
    };
    PointerState& Pointer(int id);
    std::vector<PointerState> _pointers;
};

}  // namespace Engine::UI
