/*
 * Drives one element tree through its frame and feeds it pointer input. Most calls only set dirty
 * flags or queue elements; Update does the work in a fixed order: scheduled callbacks, styles,
 * transitions, layout with its geometry events, then repaints. The work lists hold raw pointers,
 * which ElementDetached must remove, and loops that call user code hold shared pointers and check
 * that an element is still on this panel. Pointer calls pick a target, refresh hover, then send
 * events through that target.
 */
#include "ui/Panel.h"

#include <algorithm>

#include "core/Log.h"
#include "core/ScratchVector.h"
#include "ui/LayoutEngine.h"
#include "ui/Painter2D.h"
#include "ui/StyleResolver.h"
#include "ui/UIService.h"

namespace Engine::UI {

namespace {
template <class T>
void EraseValue(std::vector<T>& v, const T& value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}
template <class T>
void AddUnique(std::vector<T>& v, const T& value) {
    // Keeps one entry per element; a duplicate in the transition list would be counted twice by
    // RunningTransitionCount.
    if (std::find(v.begin(), v.end(), value) == v.end()) v.push_back(value);
}
}  // namespace

Panel::Panel() : _root(std::make_shared<VisualElement>()) {
    _root->SetPickingMode(PickingMode::Ignore);
    // Null installs a default object, so _settings is set before anything asks it for a scale. The
    // root must already exist, because SettingsChanged marks it dirty.
    SetPanelSettings(nullptr);
    _root->SetPanelRecursive(this);
}

Panel::~Panel() {
    if (_service) _service->RemovePanel(*this);
    // The settings are shared and may outlive the panel, while the subscribed callback captures
    // this.
    _settingsSubscription.Dispose();
    // Others may still hold the root through RootPtr, so the tree must not keep pointing at a
    // destroyed panel.
    _root->SetPanelRecursive(nullptr);
}

void Panel::SetPanelSettings(std::shared_ptr<PanelSettings> settings) {
    if (!settings) settings = std::make_shared<PanelSettings>("default");
    // A null argument never matches here, since it has just become a new object.
    if (settings == _settings) return;
    _settingsSubscription.Dispose();
    _settings = std::move(settings);
    _settingsSubscription = _settings->changed.Add([this] { SettingsChanged(); });
    SettingsChanged();
}

void Panel::SettingsChanged() {
    RecomputeSize();
    // The theme or the scale may have changed, so the whole tree is restyled as well as laid out.
    _root->MarkStyleDirty(VisualElement::Dirty::Subtree);
    _styleDirty = true;
}

void Panel::SetScreenSize(Vector2 pixels) {
    if (pixels == _screen) return;
    _screen = pixels;
    RecomputeSize();
}

void Panel::RecomputeSize() {
    _scale = _settings->ComputeScale(_screen);
    // A 540x960 screen at scale 0.5 gives a 1080x1920 panel. Layout is requested below even if the
    // size stays the same, because that also bumps the transform stamp.
    Vector2 size = _scale > 0.f ? _screen / _scale : _screen;
    if (size != _size) _size = size;
    RequestLayout();
}

// Flips y as well as scaling: on a 960 pixel high screen at scale 0.5, (100, 860) becomes (200,
// 200). PanelToScreen is the exact inverse.
Vector2 Panel::ScreenToPanel(Vector2 p) const { return {p.x / _scale, (_screen.y - p.y) / _scale}; }
Vector2 Panel::PanelToScreen(Vector2 q) const { return {q.x * _scale, _screen.y - q.y * _scale}; }

void Panel::RequestRepaint(VisualElement& e) { _repaints.push_back(&e); }

void Panel::ElementAttached(VisualElement& e) {
    bool any = false;
    for (auto& item : e._scheduled) {
        // Delays of items added before attachment count from now. An item that had already started
        // keeps its due time when its element is attached again.
        if (!item->_started) {
            item->_started = true;
            item->_nextMs = _now + item->_delayMs;
        }
        any = true;
    }
    if (any) AddUnique(_scheduledElements, &e);
    e._repaintQueued = false;
    e.MarkDirtyRepaint();
    _styleDirty = true;
    RequestLayout();
}

void Panel::ElementDetached(VisualElement& e) {
    // These lists do not own their elements, so an entry left behind could dangle once the element
    // is freed.
    EraseValue(_scheduledElements, &e);
    EraseValue(_transitioning, &e);
    EraseValue(_repaints, &e);
    e._repaintQueued = false;
    RequestLayout();
}

void Panel::ScheduleAdded(VisualElement& e, ScheduledItem& item) {
    item._started = true;
    item._nextMs = _now + item._delayMs;
    AddUnique(_scheduledElements, &e);
}

void Panel::TransitionsStarted(VisualElement& e) { AddUnique(_transitioning, &e); }

size_t Panel::RunningTransitionCount() const {
    size_t n = 0;
    for (auto* e : _transitioning) n += e->_transitions.size();
    return n;
}

void Panel::Update(double nowMs) {
    // A callback that calls Update or Validate returns here at once; what it dirtied is picked up
    // by the update already running or the next one.
    if (_inUpdate) return;
    _inUpdate = true;
    _now = nowMs;
    RunScheduled();
    // Event handlers can dirty styles or layout again, so passes repeat until both flags stay
    // clear. The cap of five stops handlers that keep changing things from hanging the frame;
    // flags still set then carry over to the next Update.
    for (int pass = 0; pass < 5; ++pass) {
        if (_styleDirty) {
            // Cleared before the work, so a request made while resolving is kept for another pass.
            // The layout flag is handled the same way.
            _styleDirty = false;
            if (StyleResolver::Resolve(*this)) _layoutDirty = true;
        }
        // Transitions advance in the first pass only, since the clock does not move between
        // passes. Styles they dirty are resolved again before layout, so layout sees the new
        // values.
        if (pass == 0 && !_transitioning.empty()) {
            AdvanceTransitions();
            if (_styleDirty) {
                _styleDirty = false;
                if (StyleResolver::Resolve(*this)) _layoutDirty = true;
            }
        }
        if (_layoutDirty) {
            _layoutDirty = false;
            ScratchVector<LayoutEngine::Change> changes;
            LayoutEngine::Run(*_root, _size.x, _size.y, *changes);
            ++_layoutPasses;
            ++_transformStamp;
            for (auto& c : *changes) {
                // A handler earlier in this loop may have detached the element.
                if (c.element->_panel != this) continue;
                if (!c.element->HasCallbacks(EventTypeOf<GeometryChangedEvent>())) continue;
                GeometryChangedEvent ev;
                ev.oldRect = c.oldRect;
                ev.newRect = c.element->_layout;
                c.element->SendEvent(ev);
            }
            layoutDone.Invoke();
        }
        if (!_styleDirty && !_layoutDirty) break;
    }
    // Runs after the passes, so custom content is drawn against the latest layout.
    RunRepaints();
    _inUpdate = false;
}

void Panel::RunScheduled() {
    if (_scheduledElements.empty()) return;
    // Callbacks can detach elements or change the scheduled list, so the loop runs over a copy
    // that keeps each element alive.
    ScratchVector<std::shared_ptr<VisualElement>> elements;
    for (auto* e : _scheduledElements) elements->push_back(e->shared_from_this());
    constexpr double kEpsilonMs = 1e-3;
    for (auto& e : *elements) {
        if (e->_panel != this) continue;
        // Items are copied as well; one added by a callback waits for the next update.
        ScratchVector<ScheduleHandle> items;
        items->assign(e->_scheduled.begin(), e->_scheduled.end());
        for (auto& item : *items) {
            if (item->_removed || item->_paused) continue;
            if (!item->_started) {
                item->_started = true;
                item->_nextMs = _now + item->_delayMs;
            }
            // The small tolerance lets an item due at 100 run at 99.9995 instead of slipping a
            // whole frame through rounding.
            if (_now + kEpsilonMs < item->_nextMs) continue;
            // The stop condition is asked before the callback, so there is no final call once it
            // holds.
            if (item->_until && item->_until()) {
                item->_removed = true;
                continue;
            }
            // A negative interval means run once. Marking it removed before the call means that
            // even a callback that throws does not run again.
            if (item->_intervalMs < 0.0) item->_removed = true;
            try {
                item->_callback();
            } catch (const std::exception& ex) {
                Log::Error(std::string("UI scheduled callback failed: ") + ex.what());
            }
            if (item->_intervalMs >= 0.0 && !item->_removed) {
                // Steps from the due time rather than from now, to keep a steady beat. With an
                // interval of 100 and a due time of 100, running at 130 sets 200; running at 350
                // sets 450, so missed beats are dropped instead of fired in a burst.
                item->_nextMs += item->_intervalMs;
                if (item->_nextMs <= _now) item->_nextMs = _now + item->_intervalMs;
            }
        }
        if (e->_panel != this) continue;
        std::erase_if(e->_scheduled, [](const ScheduleHandle& h) { return h->_removed; });
        if (e->_scheduled.empty()) EraseValue(_scheduledElements, e.get());
    }
}

void Panel::AdvanceTransitions() {
    struct Ended {
        std::shared_ptr<VisualElement> element;
        const char* property;
        float seconds;
    };
    // End events wait until the loop is over, because their handlers may change the transition
    // list being walked.
    ScratchVector<Ended> ended;
    for (size_t i = 0; i < _transitioning.size();) {
        VisualElement* e = _transitioning[i];
        bool layout = false, inherited = false;
        for (auto it = e->_transitions.begin(); it != e->_transitions.end();) {
            const double elapsed = _now - it->startMs - it->delayMs;
            // Progress stays at 0 through the delay, holding the start value. With a start of
            // 1000, a delay of 200 and a duration of 400, time 1100 gives 0 and time 1400 gives
            // 0.5.
            const float u = elapsed <= 0.0 ? 0.f : static_cast<float>(std::min(1.0, elapsed / it->durationMs));
            WriteAnimValue(e->_resolved, it->property, Interpolate(it->from, it->to, Evaluate(it->ease, u)));
            const PropertyInfo& info = InfoOf(it->property);
            layout = layout || info.affectsLayout;
            inherited = inherited || info.inherited;
            if (u >= 1.f) {
                ended->push_back({e->shared_from_this(), info.name, it->durationMs / 1000.f});
                it = e->_transitions.erase(it);
            } else {
                ++it;
            }
        }
        if (layout) _layoutDirty = true;
        // Children hold their own resolved copy of an inherited value, so they must be restyled to
        // follow the animation.
        if (inherited)
            for (auto& c : e->_children) c->MarkStyleDirty(VisualElement::Dirty::Subtree);
        // Erasing moves the next element into slot i, so the index advances only when nothing was
        // erased.
        if (e->_transitions.empty()) _transitioning.erase(_transitioning.begin() + static_cast<long>(i));
        else ++i;
    }
    ++_transformStamp;
    for (auto& end : *ended) {
        if (end.element->_panel != this) continue;
        TransitionEndEvent ev;
        ev.property = end.property;
        ev.elapsedSeconds = end.seconds;
        end.element->SendEvent(ev);
    }
}

void Panel::RunRepaints() {
    if (_repaints.empty()) return;
    ScratchVector<std::shared_ptr<VisualElement>> list;
    for (auto* e : _repaints) list->push_back(e->shared_from_this());
    // Emptied before painting, so a repaint requested while content is generated is queued for the
    // next update.
    _repaints.clear();
    for (auto& e : *list) {
        if (e->_panel != this) continue;
        e->_repaintQueued = false;
        if (!e->_painting) e->_painting = std::make_unique<Painter2D>();
        e->_painting->Reset();
        try {
            e->GenerateVisualContent(*e->_painting);
        } catch (const std::exception& ex) {
            Log::Error(std::string("UI visual content failed: ") + ex.what());
        }
        ++e->_repaintCount;
    }
}

// --- picking and pointers

VisualElement* Panel::Pick(Vector2 p) { return PickIn(*_root, p); }

VisualElement* Panel::PickIn(VisualElement& e, Vector2 p) {
    const ComputedStyle& s = e._resolved;
    // A hidden or disabled element takes its whole subtree out of picking, whereas the picking
    // mode and visibility tests at the end exclude only the element itself.
    if (s.display() == Display::None || !e._enabledSelf) return nullptr;
    const Vector2 local = e.WorldToLocal(p);
    const bool inside = e.ContainsLocalPoint(local);
    // Only clipping elements reject outside points early; otherwise children that stick out of
    // their parent can still be hit.
    if (s.overflow() == Overflow::Hidden && !inside) return nullptr;
    // Later children are tried first, so the last of several overlapping siblings wins.
    for (size_t i = e._children.size(); i-- > 0;)
        if (VisualElement* hit = PickIn(*e._children[i], p)) return hit;
    if (inside && e._pickingMode == PickingMode::Position && s.visibility() == Visibility::Visible) return &e;
    return nullptr;
}

Panel::PointerState& Panel::Pointer(int id) {
    for (auto& p : _pointers)
        if (p.id == id) return p;
    // Adding a pointer can move the vector and invalidate references returned earlier. Do not hold
    // one across events, whose handlers may bring in a new id.
    _pointers.push_back(PointerState{id, {}, {}, {}});
    return _pointers.back();
}

void Panel::UpdateHover(VisualElement* target, Vector2 pos, int pointerId) {
    PointerState& ps = Pointer(pointerId);
    // Compares the old and new ancestor chains so that shared ancestors hear nothing. Moving from
    // C to D, both inside B, sends a leave to C and an enter to D.
    std::vector<std::shared_ptr<VisualElement>> chain;
    for (VisualElement* e = target; e; e = e->_parent) chain.push_back(e->shared_from_this());
    std::vector<std::shared_ptr<VisualElement>> old;
    for (auto& w : ps.hover)
        if (auto e = w.lock()) old.push_back(std::move(e));
    auto contains = [](const std::vector<std::shared_ptr<VisualElement>>& v, const VisualElement* e) {
        for (auto& x : v)
            if (x.get() == e) return true;
        return false;
    };
    // The new chain is stored before any event goes out, so a handler that dispatches pointer
    // input sees current hover state.
    ps.hover.clear();
    for (auto& e : chain) ps.hover.push_back(e);
    for (auto& e : old) {
        if (contains(chain, e.get())) continue;
        // The state is cleared even on an element that has left the panel; only the event is
        // skipped.
        e->SetPseudoState(PseudoHover, false);
        if (e->_panel != this) continue;
        PointerLeaveEvent ev;
        ev.position = pos;
        ev.pointerId = pointerId;
        e->SendEvent(ev);
    }
    // Enters run from the outermost element inwards, leaves above from the innermost outwards.
    for (size_t i = chain.size(); i-- > 0;) {
        auto& e = chain[i];
        if (contains(old, e.get())) continue;
        e->SetPseudoState(PseudoHover, true);
        PointerEnterEvent ev;
        ev.position = pos;
        ev.pointerId = pointerId;
        e->SendEvent(ev);
    }
}

bool Panel::PointerDownAt(Vector2 pos, int pointerId) {
    std::shared_ptr<VisualElement> target;
    if (VisualElement* hit = Pick(pos)) target = hit->shared_from_this();
    UpdateHover(target.get(), pos, pointerId);
    PointerState& ps = Pointer(pointerId);
    // Drops whatever an earlier press without a release left behind, even when this press hits
    // nothing.
    for (auto& w : ps.active)
        if (auto e = w.lock()) e->SetPseudoState(PseudoActive, false);
    ps.active.clear();
    ps.down.reset();
    if (!target) return false;
    ps.down = target;
    for (VisualElement* e = target.get(); e; e = e->_parent) {
        e->SetPseudoState(PseudoActive, true);
        ps.active.push_back(e->weak_from_this());
    }
    PointerDownEvent ev;
    ev.position = pos;
    ev.pointerId = pointerId;
    target->SendEvent(ev);
    return true;
}

bool Panel::PointerMoveAt(Vector2 pos, int pointerId) {
    std::shared_ptr<VisualElement> target;
    if (VisualElement* hit = Pick(pos)) target = hit->shared_from_this();
    UpdateHover(target.get(), pos, pointerId);
    if (!target) return false;
    PointerMoveEvent ev;
    ev.position = pos;
    ev.pointerId = pointerId;
    target->SendEvent(ev);
    return true;
}

bool Panel::PointerUpAt(Vector2 pos, int pointerId) {
    std::shared_ptr<VisualElement> target;
    if (VisualElement* hit = Pick(pos)) target = hit->shared_from_this();
    UpdateHover(target.get(), pos, pointerId);
    PointerState& ps = Pointer(pointerId);
    for (auto& w : ps.active)
        if (auto e = w.lock()) e->SetPseudoState(PseudoActive, false);
    ps.active.clear();
    // Taken out of the state before the up event, so the press is over whatever the handlers do.
    std::shared_ptr<VisualElement> down = ps.down.lock();
    ps.down.reset();
    if (!target) return false;
    PointerUpEvent up;
    up.position = pos;
    up.pointerId = pointerId;
    target->SendEvent(up);
    // The up handlers may have detached either element, and then no click follows.
    if (down && down->_panel == this && target->_panel == this) {
        // The click goes to the innermost element holding both the press and the release.
        VisualElement* common = nullptr;
        // Climbs from the pressed element until one contains the release. Pressing a button's icon
        // and releasing on its label clicks the button.
        for (VisualElement* a = down.get(); a && !common; a = a->_parent)
            if (a == target.get() || a->IsAncestorOf(target.get())) common = a;
        if (common && common->EnabledInHierarchy()) {
            ClickEvent click;
            click.position = pos;
            click.pointerId = pointerId;
            common->SendEvent(click);
        }
    }
    return true;
}

void Panel::CancelPointer(int pointerId) {
    PointerState& ps = Pointer(pointerId);
    for (auto& w : ps.active)
        if (auto e = w.lock()) e->SetPseudoState(PseudoActive, false);
    // Hover is left alone, since the pointer may still be over the same elements.
    ps.active.clear();
    ps.down.reset();
}

bool Panel::DispatchPointerDown(Vector2 screenPos, int pointerId) {
    return PointerDownAt(ScreenToPanel(screenPos), pointerId);
}
bool Panel::DispatchPointerMove(Vector2 screenPos, int pointerId) {
    return PointerMoveAt(ScreenToPanel(screenPos), pointerId);
}
bool Panel::DispatchPointerUp(Vector2 screenPos, int pointerId) {
    return PointerUpAt(ScreenToPanel(screenPos), pointerId);
}

}  // namespace Engine::UI
