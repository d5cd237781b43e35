#pragma once
#include <cstdint>
#include <string>

#include "core/Math.h"
#include "render/Canvas.h"

namespace Engine::UI {

class VisualElement;
class Panel;

// One tag per event type: the address of a function-local static, unique in the program.
using EventTypeId = const void*;
template <class E>
EventTypeId EventTypeOf() {
    static const char tag = 0;
    return &tag;
}

// Base of every UI event. Bubbling events go from the target up through its ancestors until a
// handler stops the propagation; the others reach the target only.
class UIEvent {
public:
    virtual ~UIEvent() = default;
    EventTypeId Type() const { return _type; }
    VisualElement* Target() const { return _target; }
    VisualElement* CurrentTarget() const { return _currentTarget; }
    bool Bubbles() const { return _bubbles; }
    void StopPropagation() { _stopped = true; }
    // Also skips the remaining handlers on the current element.
    void StopImmediatePropagation() { _stopped = _stoppedImmediate = true; }
    bool IsPropagationStopped() const { return _stopped; }

protected:
    UIEvent(EventTypeId type, bool bubbles) : _type(type), _bubbles(bubbles) {}

private:
    friend class VisualElement;
    EventTypeId _type;
    bool _bubbles;
    bool _stopped = false;
    bool _stoppedImmediate = false;
    VisualElement* _target = nullptr;
    VisualElement* _currentTarget = nullptr;
};

template <class E, bool Bubbling>
class EventBase : public UIEvent {
protected:
    EventBase() : UIEvent(EventTypeOf<E>(), Bubbling) {}
};

// Positions are in panel coordinates (reference pixels, y down from the panel's top-left).
template <class E>
class PointerEventBase : public EventBase<E, true> {
public:
    Vector2 position;
    int pointerId = 0;
    // The position in the current target's local space.
    Vector2 LocalPosition() const;
};
class PointerDownEvent : public PointerEventBase<PointerDownEvent> {};
class PointerUpEvent : public PointerEventBase<PointerUpEvent> {};
class PointerMoveEvent : public PointerEventBase<PointerMoveEvent> {};
class ClickEvent : public PointerEventBase<ClickEvent> {};
// Enter and leave go to each element that the pointer enters or leaves, without bubbling.
class PointerEnterEvent : public EventBase<PointerEnterEvent, false> {
public:
    Vector2 position;
    int pointerId = 0;
};
class PointerLeaveEvent : public EventBase<PointerLeaveEvent, false> {
public:
    Vector2 position;
    int pointerId = 0;
};

// A value field's or a label's value changed: sent while the element is in a panel.
template <class T>
class ChangeEvent : public EventBase<ChangeEvent<T>, true> {
public:
    ChangeEvent(T previous, T next) : previousValue(std::move(previous)), newValue(std::move(next)) {}
    T previousValue;
    T newValue;
};

// The element's layout rectangle (relative to its parent) changed.
class GeometryChangedEvent : public EventBase<GeometryChangedEvent, false> {
public:
    RectF oldRect;
    RectF newRect;
};

class AttachToPanelEvent : public EventBase<AttachToPanelEvent, false> {
public:
    Panel* panel = nullptr;
};
class DetachFromPanelEvent : public EventBase<DetachFromPanelEvent, false> {
public:
    Panel* panel = nullptr;
};

// One style transition finished (one event per property).
class TransitionEndEvent : public EventBase<TransitionEndEvent, true> {
public:
    std::string property;
    float elapsedSeconds = 0.f;
};

// The element's custom style properties (--name) were resolved anew.
class CustomStyleResolvedEvent : public EventBase<CustomStyleResolvedEvent, false> {};

}  // namespace Engine::UI
