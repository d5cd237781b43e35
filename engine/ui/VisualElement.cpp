/*
 * Implements the UI tree node: its children, style invalidation, geometry, events, scheduled
 * callbacks and value animations. Changes here mostly set flags and ask the panel for a restyle,
 * layout or repaint, so their effect shows when the panel next updates. Joining or leaving a panel
 * goes through one routine that walks the whole subtree, sends the attach and detach events and
 * resets per-panel state. Animations write the inline style, and one slot per animated property
 * lets a newer animation replace an older one. Handlers may change the tree or the callback list,
 * so dispatch works on snapshots that hold shared references.
 */
#include "ui/VisualElement.h"

#include <algorithm>

#include "core/BlockRecycler.h"
#include "core/Log.h"
#include "core/ScratchVector.h"
#include "ui/Painter2D.h"
#include "ui/Panel.h"
#include "ui/UIService.h"

namespace Engine::UI {

namespace {

// The style properties an animated property writes.
struct AnimTargets {
    PropertyId ids[2];
    int count;
};
// Position and size drive two style properties, one component each. The others drive a single one
// and repeat its id as filler that count hides. The default has count 0, so loops over the targets
// do nothing.
AnimTargets TargetsOf(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::Opacity: return {{PropertyId::Opacity, PropertyId::Opacity}, 1};
        case AnimatedProperty::Scale: return {{PropertyId::Scale, PropertyId::Scale}, 1};
        case AnimatedProperty::Translate: return {{PropertyId::Translate, PropertyId::Translate}, 1};
        case AnimatedProperty::Position: return {{PropertyId::Left, PropertyId::Top}, 2};
        case AnimatedProperty::Size: return {{PropertyId::Width, PropertyId::Height}, 2};
        case AnimatedProperty::Color: return {{PropertyId::Color, PropertyId::Color}, 1};
        case AnimatedProperty::BackgroundColor: return {{PropertyId::BackgroundColor, PropertyId::BackgroundColor}, 1};
        default: return {{PropertyId::Opacity, PropertyId::Opacity}, 0};
    }
}

}  // namespace

VisualElement::VisualElement() : _inline(*this), _computed(ComputedStyle::Default()), _resolved(ComputedStyle::Default()) {}

VisualElement::~VisualElement() {
    // Children can outlive this element when someone else holds them, so their raw parent pointers
    // must not be left dangling.
    for (auto& c : _children) c->_parent = nullptr;
    // The runner may still hold these animations; clearing the flag makes it drop them at its next
    // tick.
    for (auto& a : _animations)
        if (a) a->_running = false;
}

// --- name and classes

void VisualElement::SetName(std::string name) {
    if (name == _name) return;
    _name = std::move(name);
    MarkStyleDirty(Dirty::Subtree);
}

void VisualElement::AddClass(const std::string& cls) {
    // Empty and repeated names are ignored, so a class is held at most once and a single
    // RemoveClass takes it away.
    if (cls.empty() || HasClass(cls)) return;
    _classes.push_back(cls);
    MarkStyleDirty(Dirty::Subtree);
}

void VisualElement::RemoveClass(const std::string& cls) {
    auto it = std::find(_classes.begin(), _classes.end(), cls);
    if (it == _classes.end()) return;
    _classes.erase(it);
    MarkStyleDirty(Dirty::Subtree);
}

void VisualElement::ToggleClass(const std::string& cls) { EnableClass(cls, !HasClass(cls)); }

void VisualElement::EnableClass(const std::string& cls, bool enable) {
    if (enable) AddClass(cls);
    else RemoveClass(cls);
}

bool VisualElement::HasClass(const std::string& cls) const {
    return std::find(_classes.begin(), _classes.end(), cls) != _classes.end();
}

void VisualElement::ClearClasses() {
    if (_classes.empty()) return;
    _classes.clear();
    MarkStyleDirty(Dirty::Subtree);
}

// --- style

void VisualElement::AddStyleSheet(std::shared_ptr<const StyleSheet> sheet) {
    if (!sheet) return;
    for (auto& s : _styleSheets)
        if (s == sheet) return;
    _styleSheets.push_back(std::move(sheet));
    MarkStyleDirty(Dirty::Subtree);
}

void VisualElement::RemoveStyleSheet(const StyleSheet* sheet) {
    auto it = std::find_if(_styleSheets.begin(), _styleSheets.end(), [&](auto& s) { return s.get() == sheet; });
    if (it == _styleSheets.end()) return;
    _styleSheets.erase(it);
    MarkStyleDirty(Dirty::Subtree);
}

// The level only rises here: a Self request never lowers a pending Subtree. The climb stops at the
// first ancestor already flagged, which relies on everything above a flagged element being flagged
// too. Clearing the flag on an ancestor while leaving it set below would hide later changes from
// the panel.
void VisualElement::MarkStyleDirty(Dirty level) {
    if (static_cast<uint8_t>(level) > static_cast<uint8_t>(_styleDirty)) _styleDirty = level;
    for (VisualElement* p = _parent; p && !p->_descendantStyleDirty; p = p->_parent) p->_descendantStyleDirty = true;
    if (_panel) _panel->RequestStyle();
}

void VisualElement::InlineChanged(PropertyId id) {
    // An inherited property also changes what descendants compute, so they have to be restyled
    // along with this element.
    MarkStyleDirty(InfoOf(id).inherited ? Dirty::Subtree : Dirty::Self);
}

void VisualElement::SetPseudoState(uint8_t flag, bool on) {
    uint8_t next = on ? static_cast<uint8_t>(_pseudo | flag) : static_cast<uint8_t>(_pseudo & ~flag);
    if (next == _pseudo) return;
    _pseudo = next;
    // Descendants need a restyle only if the panel has met selectors that test an ancestor's
    // pseudo state. Without a panel Self is enough, because joining one marks the element Subtree
    // anyway.
    MarkStyleDirty(_panel && _panel->PseudoInAncestorsSeen() ? Dirty::Subtree : Dirty::Self);
}

// --- enabled

bool VisualElement::EnabledInHierarchy() const {
    for (const VisualElement* e = this; e; e = e->_parent)
        if (!e->_enabledSelf) return false;
    return true;
}

// Each element keeps its own flag, and the disabled pseudo state combines it with those of its
// ancestors. Enabling a parent therefore leaves a child that was disabled itself still disabled.
void VisualElement::SetEnabled(bool enabled) {
    if (_enabledSelf == enabled) return;
    _enabledSelf = enabled;
    const bool parentEnabled = !_parent || _parent->EnabledInHierarchy();
    std::function<void(VisualElement&, bool)> apply = [&](VisualElement& e, bool inheritedEnabled) {
        bool on = inheritedEnabled && e._enabledSelf;
        e.SetPseudoState(PseudoDisabled, !on);
        for (auto& c : e._children) apply(*c, on);
    };
    apply(*this, parentEnabled);
}

// --- tree

int VisualElement::IndexOf(const VisualElement* child) const {
    for (size_t i = 0; i < _children.size(); ++i)
        if (_children[i].get() == child) return static_cast<int>(i);
    return -1;
}

void VisualElement::Add(std::shared_ptr<VisualElement> child) { Insert(_children.size(), std::move(child)); }

void VisualElement::Insert(size_t index, std::shared_ptr<VisualElement> child) {
    if (!child || child.get() == this) return;
    // Linking an ancestor below its own descendant would close a loop of owning pointers and make
    // every climb over parents endless.
    if (child->IsAncestorOf(this)) {
        Log::Error("UI: cannot add an element under its own descendant");
        return;
    }
    if (child->_parent) {
        VisualElement* old = child->_parent;
        int at = old->IndexOf(child.get());
        // Removal shifts later siblings down, so the target index follows. With children A, B, C,
        // moving A to index 2 becomes index 1 after the erase and gives B, A, C.
        if (old == this && at >= 0 && static_cast<size_t>(at) < index) --index;
        old->_children.erase(old->_children.begin() + at);
        child->_parent = nullptr;
        // The old parent link is already cut, so detach events do not travel up into the tree
        // being left. A move within one panel skips this step and keeps the subtree's schedules
        // and transitions.
        if (old != this && child->_panel && child->_panel != _panel) child->SetPanelRecursive(nullptr);
        old->ChildListChanged();
    }
    // An index past the end appends instead of failing, which also covers a list that has just
    // shrunk or was changed by a detach handler.
    index = std::min(index, _children.size());
    VisualElement* raw = child.get();
    _children.insert(_children.begin() + static_cast<long>(index), std::move(child));
    raw->_parent = this;
    // Disabled ancestors disable the newcomer's subtree too.
    const bool enabled = EnabledInHierarchy();
    std::function<void(VisualElement&, bool)> apply = [&](VisualElement& e, bool inheritedEnabled) {
        bool on = inheritedEnabled && e._enabledSelf;
        e.SetPseudoState(PseudoDisabled, !on);
        for (auto& c : e._children) apply(*c, on);
    };
    apply(*raw, enabled);
    raw->MarkStyleDirty(Dirty::Subtree);
    // Runs after the parent link and the disabled state are set, so attach handlers see the
    // element in its final place.
    if (raw->_panel != _panel) raw->SetPanelRecursive(_panel);
    ChildListChanged();
}

std::shared_ptr<VisualElement> VisualElement::Remove(VisualElement* child) {
    int at = IndexOf(child);
    if (at < 0) return nullptr;
    return RemoveAt(static_cast<size_t>(at));
}

std::shared_ptr<VisualElement> VisualElement::RemoveAt(size_t index) {
    if (index >= _children.size()) return nullptr;
    // This reference keeps the child alive through the erase and its detach handlers, and is then
    // handed to the caller.
    std::shared_ptr<VisualElement> child = _children[index];
    _children.erase(_children.begin() + static_cast<long>(index));
    child->_parent = nullptr;
    if (child->_panel) child->SetPanelRecursive(nullptr);
    ChildListChanged();
    return child;
}

void VisualElement::RemoveFromHierarchy() {
    if (_parent) _parent->Remove(this);
}

void VisualElement::Clear() {
    while (!_children.empty()) RemoveAt(_children.size() - 1);
}

void VisualElement::BringToFront() {
    if (!_parent) return;
    auto& sib = _parent->_children;
    int at = _parent->IndexOf(this);
    if (at < 0 || static_cast<size_t>(at) == sib.size() - 1) return;
    // Shifts the later siblings down by one and keeps their order: moving B in A, B, C, D gives A,
    // C, D, B.
    std::rotate(sib.begin() + at, sib.begin() + at + 1, sib.end());
    _parent->ChildListChanged();
}

void VisualElement::SendToBack() {
    if (!_parent) return;
    auto& sib = _parent->_children;
    int at = _parent->IndexOf(this);
    if (at <= 0) return;
    // The mirror case, where only the siblings before this one move: C in A, B, C, D gives C, A,
    // B, D.
    std::rotate(sib.begin(), sib.begin() + at, sib.begin() + at + 1);
    _parent->ChildListChanged();
}

bool VisualElement::IsAncestorOf(const VisualElement* other) const {
    for (const VisualElement* e = other ? other->_parent : nullptr; e; e = e->_parent)
        if (e == this) return true;
    return false;
}

void VisualElement::ChildListChanged() {
    // Structural selectors are not supported, so siblings keep their styles; only layout moves.
    if (_panel) _panel->RequestLayout();
}

// Moves the whole subtree to another panel, or to none when panel is null. The subtree is listed
// up front with shared references, so handlers that add, remove or release elements cannot upset
// the loops.
void VisualElement::SetPanelRecursive(Panel* panel) {
    std::vector<std::shared_ptr<VisualElement>> subtree;
    Visit([&](VisualElement& e) {
        subtree.push_back(e.shared_from_this());
        return true;
    });
    if (_panel) {
        Panel* old = _panel;
        // Detach events go out before anything is cleared, so handlers can still reach the old
        // panel from the elements.
        for (auto& e : subtree) {
            DetachFromPanelEvent ev;
            ev.panel = old;
            e->SendEvent(ev);
        }
        for (auto& e : subtree) {
            old->ElementDetached(*e);
            e->_panel = nullptr;
            e->_styled = false;
            e->_transitions.clear();
            // Outside holders may keep a handle to an item, so it is marked removed as well as
            // dropped from the list. Schedules do not come back when the element joins a panel
            // again.
            for (auto& item : e->_scheduled) item->_removed = true;
            e->_scheduled.clear();
        }
    }
    if (panel) {
        // The whole subtree is attached before the first event is sent, so a handler on one
        // element can rely on the others having their panel.
        for (auto& e : subtree) {
            e->_panel = panel;
            e->_styled = false;
            e->_styleDirty = Dirty::Subtree;
            e->_descendantStyleDirty = true;
            panel->ElementAttached(*e);
        }
        for (auto& e : subtree) {
            // An earlier attach handler may have moved this element elsewhere; its event would
            // then name the wrong panel.
            if (e->_panel != panel) continue;
            AttachToPanelEvent ev;
            ev.panel = panel;
            e->SendEvent(ev);
        }
    }
}

// --- queries

void VisualElement::Visit(const std::function<bool(VisualElement&)>& fn) {
    if (!fn(*this)) return;
    // Indexing and rereading the size tolerate a callback that appends children, where iterators
    // could be invalidated.
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->Visit(fn);
}

VisualElement* VisualElement::Q(const std::string& name) {
    VisualElement* found = nullptr;
    Visit([&](VisualElement& e) {
        // Returning false only prunes one element's descendants and siblings are still visited, so
        // this check makes the rest of the walk a quick pass.
        if (found) return false;
        if (e._name == name) found = &e;
        return !found;
    });
    return found;
}

VisualElement* VisualElement::QClass(const std::string& cls) {
    VisualElement* found = nullptr;
    Visit([&](VisualElement& e) {
        if (found) return false;
        if (e.HasClass(cls)) found = &e;
        return !found;
    });
    return found;
}

std::vector<VisualElement*> VisualElement::QueryAll(const std::string& name) {
    std::vector<VisualElement*> out;
    Visit([&](VisualElement& e) {
        if (e._name == name) out.push_back(&e);
        return true;
    });
    return out;
}

std::vector<VisualElement*> VisualElement::QueryAllByClass(const std::string& cls) {
    std::vector<VisualElement*> out;
    Visit([&](VisualElement& e) {
        if (e.HasClass(cls)) out.push_back(&e);
        return true;
    });
    return out;
}

// --- geometry

RectF VisualElement::PaddingRect() const {
    const ComputedStyle& s = _resolved;
    float l = s.borderLeftWidth(), t = s.borderTopWidth();
    return {l, t, _layout.w - l - s.borderRightWidth(), _layout.h - t - s.borderBottomWidth()};
}

// Padding is stored as left, top, right, bottom. A box 100 wide with 2 pixel borders and 10 pixel
// padding has a padding box at x 2, 96 wide, and a content box at x 12, 76 wide.
RectF VisualElement::ContentRect() const {
    RectF p = PaddingRect();
    return {p.x + _resolvedPadding[0], p.y + _resolvedPadding[1], p.w - _resolvedPadding[0] - _resolvedPadding[2],
            p.h - _resolvedPadding[1] - _resolvedPadding[3]};
}

Transform2D VisualElement::LocalTransform() const {
    const ComputedStyle& s = _resolved;
    const float w = _layout.w, h = _layout.h;
    auto res = [](Length l, float base) {
        float v = l.Resolve(base);
        // A length that resolves to NaN counts as 0, so it cannot spread through the whole matrix.
        return std::isnan(v) ? 0.f : v;
    };
    Vector2 origin{res(s.origin[0], w), res(s.origin[1], h)};
    Vector2 translate{res(s.translate[0], w), res(s.translate[1], h)};
    Vector2 pos{_layout.x, _layout.y};
    // Without rotation or scale the pivot cancels out, so a plain translation gives the same
    // result.
    if (s.rotate() == 0.f && s.scale == Vector2{1.f, 1.f}) return Transform2D::Translation(pos + translate);
    // Read from the right: the pivot moves to zero, scale and rotation apply, then the pivot goes
    // back. With a width of 100, a pivot at 50 and scale 2, the left edge lands at -50 before the
    // position and translation are added.
    return Transform2D::TRS(pos + origin + translate, s.rotate(), s.scale) * Transform2D::Translation(-origin);
}

// Caches the product with the parent's transform for as long as the panel's stamp stays the same.
// An element without a panel has no stamp to compare and recomputes on each call. The reference
// points at the cache, so a later recompute changes what it shows.
const Transform2D& VisualElement::WorldTransform() const {
    const uint64_t stamp = _panel ? _panel->TransformStamp() : 0;
    if (!_panel || _worldStamp != stamp) {
        Transform2D local = LocalTransform();
        _worldTransform = _parent ? _parent->WorldTransform() * local : local;
        _worldStamp = stamp;
    }
    return _worldTransform;
}

void VisualElement::InvalidateWorldTransform() { _worldStamp = 0; }

RectF VisualElement::WorldBound() const {
    const Transform2D& m = WorldTransform();
    // Rotation can make any corner the outermost one, so all four are transformed before the
    // minimum and maximum are taken.
    Vector2 c[4] = {m.Apply({0, 0}), m.Apply({_layout.w, 0}), m.Apply({0, _layout.h}), m.Apply({_layout.w, _layout.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 VisualElement::WorldToLocal(Vector2 p) const { return WorldTransform().Inverse().Apply(p); }
Vector2 VisualElement::LocalToWorld(Vector2 p) const { return WorldTransform().Apply(p); }
Vector2 VisualElement::ChangeCoordinatesTo(const VisualElement& dest, Vector2 p) const {
    return dest.WorldToLocal(LocalToWorld(p));
}

bool VisualElement::ContainsLocalPoint(Vector2 p) const {
    // The right and bottom edges are excluded, so a point on the border of two touching boxes
    // belongs to one of them. Before the first layout the size is NaN, every comparison with it
    // fails and the element contains no point.
    return p.x >= 0.f && p.y >= 0.f && p.x < _layout.w && p.y < _layout.h;
}

// --- events

CallbackId VisualElement::AddCallback(EventTypeId type, std::function<void(UIEvent&)> fn) {
    // Ids start at 1 and are not reused within an element, so an old token cannot remove a newer
    // callback.
    CallbackId id = ++_nextCallback;
    _callbacks.push_back(std::make_shared<Callback>(Callback{id, type, std::move(fn), true}));
    return id;
}

// Lets a subscription token reach the element by callback id. It holds a plain reference and is
// owned by the element through _callbackTarget, so it is valid only while the element lives.
struct VisualElement::CallbackTarget final : detail::SubscriptionTarget {
    explicit CallbackTarget(VisualElement& e) : element(e) {}
    void Unsubscribe(uint64_t id) override { element.UnregisterCallback(id); }
    bool IsSubscribed(uint64_t id) const override {
        for (auto& c : element._callbacks)
            if (c->id == id) return true;
        return false;
    }
    VisualElement& element;
};

Subscription VisualElement::CallbackToken(CallbackId id) {
    // Made on first use and then shared by all tokens of this element.
    if (!_callbackTarget) _callbackTarget = std::make_shared<CallbackTarget>(*this);
    return Subscription(_callbackTarget, id);
}

// The live flag is cleared before the erase because a dispatch in progress may hold the callback
// in its snapshot and must skip it.
bool VisualElement::UnregisterCallback(CallbackId id) {
    for (auto it = _callbacks.begin(); it != _callbacks.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->live = false;
            _callbacks.erase(it);
            return true;
        }
    }
    return false;
}

bool VisualElement::HasCallbacks(EventTypeId type) const {
    for (auto& c : _callbacks)
        if (c->type == type) return true;
    return false;
}

void VisualElement::InvokeCallbacks(UIEvent& event) {
    if (_callbacks.empty()) return;
    // Handlers may register or unregister callbacks while this runs. New ones wait for the next
    // event, and removed ones stay in the snapshot but are skipped by their live flag.
    ScratchVector<std::shared_ptr<Callback>> snapshot;
    for (auto& c : _callbacks)
        if (c->type == event.Type()) snapshot->push_back(c);
    for (auto& c : *snapshot) {
        if (!c->live) continue;
        try {
            c->fn(event);
        } catch (const std::exception& e) {
            // A handler that throws a standard exception is logged and the remaining handlers
            // still run.
            Log::Error(std::string("UI event handler failed: ") + e.what());
        }
        if (event._stoppedImmediate) break;
    }
}

void VisualElement::SendEvent(UIEvent& event) {
    event._target = this;
    // The route is fixed before the first handler runs, so reparenting during dispatch does not
    // alter it and the elements on it stay alive. shared_from_this throws if an element is not
    // owned by a shared pointer.
    ScratchVector<std::shared_ptr<VisualElement>> path;
    path->push_back(shared_from_this());
    if (event.Bubbles())
        for (VisualElement* p = _parent; p; p = p->_parent) path->push_back(p->shared_from_this());
    for (auto& e : *path) {
        // Checked between elements, so a plain stop still lets the other handlers of the current
        // element run.
        if (event._stopped) break;
        event._currentTarget = e.get();
        e->InvokeCallbacks(event);
    }
    event._currentTarget = nullptr;
}

// --- scheduling

ScheduleHandle VisualElement::ScheduleOnce(std::function<void()> callback, double delayMs) {
    auto item = std::make_shared<ScheduledItem>();
    item->_callback = std::move(callback);
    item->_delayMs = std::max(0.0, delayMs);
    _scheduled.push_back(item);
    // Without a panel the item just waits in the element's list.
    if (_panel) _panel->ScheduleAdded(*this, *item);
    return item;
}

ScheduleHandle VisualElement::ScheduleEvery(std::function<void()> callback, double intervalMs, double delayMs) {
    auto item = ScheduleOnce(std::move(callback), delayMs);
    // A repeating item is a one-shot item with an interval added, and negative intervals count as
    // 0.
    item->_intervalMs = std::max(0.0, intervalMs);
    return item;
}

// --- animations

AnimValue VisualElement::CurrentAnimValue(AnimatedProperty property) const {
    AnimTargets t = TargetsOf(property);
    AnimValue out;
    for (int i = 0; i < t.count; ++i) {
        PropertyId id = t.ids[i];
        ComputedStyle probe = _resolved;
        // An inline value set since the last restyle has not reached the resolved style yet, so it
        // takes precedence. An animation started right after a style change then begins from the
        // new value.
        if (const StyleValue* v = _inline.Find(id)) {
            switch (InfoOf(id).kind) {
                case ValueKind::Length: probe.LengthOf(id) = v->length[0]; break;
                case ValueKind::Number: probe.Number(id) = v->number; break;
                case ValueKind::Color: probe.ColorOf(id) = v->color; break;
                case ValueKind::Vector2: probe.scale = v->vec; break;
                case ValueKind::Length2: probe.translate[0] = v->length[0], probe.translate[1] = v->length[1]; break;
                default: break;
            }
        }
        AnimValue v = ReadAnimValue(probe, id);
        if (t.count == 2) {
            // Position and size animate in pixels: an auto or percentage start is read off the layout.
            if (v.unit[0] != LengthUnit::Px) {
                float laid = id == PropertyId::Left ? _layout.x
                             : id == PropertyId::Top ? _layout.y
                             : id == PropertyId::Width ? _layout.w
                                                       : _layout.h;
                v.v[0] = std::isnan(laid) ? 0.f : laid;
            }
            // Each of the two properties supplies one component, for instance left in the first
            // and top in the second.
            out.v[i] = v.v[0];
        } else {
            out = v;
            if (property == AnimatedProperty::Translate) {
                for (int k = 0; k < 2; ++k) {
                    if (v.unit[k] == LengthUnit::Percent) {
                        // Horizontal percentages refer to the element's own width and vertical
                        // ones to its height: 50 percent of a 200 pixel width starts at 100
                        // pixels.
                        float base = k == 0 ? _layout.w : _layout.h;
                        out.v[k] = std::isnan(base) ? 0.f : v.v[k] * base / 100.f;
                    }
                }
            }
        }
    }
    // Both ends of an animation are given in pixels, here and in Animate, so interpolation never
    // mixes units.
    out.unit[0] = out.unit[1] = LengthUnit::Px;
    return out;
}

AnimationHandle VisualElement::Animate(AnimatedProperty property, AnimValue to, float durationMs) {
    // UI animations are short and frequent (a pulse per coin): their blocks are reused.
    auto a = std::allocate_shared<ValueAnimation>(RecyclingAllocator<ValueAnimation>());
    a->_property = property;
    // Read before the old animation is replaced. Its last written value is in the inline style, so
    // the new one continues from there without a jump.
    a->_from = CurrentAnimValue(property);
    a->_to = to;
    a->_to.unit[0] = a->_to.unit[1] = LengthUnit::Px;
    a->_durationMs = durationMs;
    // The weak reference keeps a running animation from prolonging the element's life.
    a->_element = weak_from_this();
    // Also the case inside an element's constructor, where no shared pointer owns it yet. The
    // caller still gets a usable handle, but to an animation that is not running.
    if (a->_element.expired()) {
        Log::Error("UI: value animations need an element owned by std::shared_ptr");
        a->_running = false;
        return AnimationHandle(a);
    }
    StartAnimation(a);
    return AnimationHandle(a);
}

void VisualElement::StartAnimation(const std::shared_ptr<ValueAnimation>& a) {
    auto& slot = _animations[static_cast<size_t>(a->_property)];
    // The replaced animation is only flagged here; the runner discards it later without calling
    // its completion.
    if (slot) slot->_running = false;
    slot = a;
    AnimTargets t = TargetsOf(a->_property);
    for (int i = 0; i < t.count; ++i) {
        _animatedProperties.set(static_cast<size_t>(t.ids[i]));
        // A style transition on the same property would compete with the animation for its value,
        // so it is dropped.
        std::erase_if(_transitions, [&](const ActiveTransition& tr) { return tr.property == t.ids[i]; });
    }
    // Without an application nothing would tick it: it stays where it started.
    if (UIService* service = OwningService()) service->Animations().Add(a);
}

UIService* VisualElement::OwningService() const {
    if (_panel && _panel->OwningService()) return _panel->OwningService();
    return UIService::Find();
}

void VisualElement::AnimationEnded(ValueAnimation* a) {
    auto& slot = _animations[static_cast<size_t>(a->_property)];
    // An animation that has already been replaced must not release the slot of its successor.
    if (slot.get() != a) return;
    // The animation is still read after its slot is emptied, so callers have to hold their own
    // reference, as Stop and Tick do.
    slot.reset();
    AnimTargets t = TargetsOf(a->_property);
    // No style property belongs to two animated ones, so clearing these bits cannot affect another
    // running animation.
    for (int i = 0; i < t.count; ++i) _animatedProperties.reset(static_cast<size_t>(t.ids[i]));
}

std::shared_ptr<ValueAnimation> VisualElement::RunningAnimation(AnimatedProperty property) const {
    auto& a = _animations[static_cast<size_t>(property)];
    return a && a->_running ? a : nullptr;
}

AnimationHandle VisualElement::AnimateOpacity(float to, float ms) {
    AnimValue v;
    v.v[0] = to;
    return Animate(AnimatedProperty::Opacity, v, ms);
}
AnimationHandle VisualElement::AnimateScale(Vector2 to, float ms) {
    AnimValue v;
    v.v[0] = to.x, v.v[1] = to.y;
    return Animate(AnimatedProperty::Scale, v, ms);
}
AnimationHandle VisualElement::AnimateTranslate(Vector2 to, float ms) {
    AnimValue v;
    v.v[0] = to.x, v.v[1] = to.y;
    return Animate(AnimatedProperty::Translate, v, ms);
}
AnimationHandle VisualElement::AnimatePosition(Vector2 leftTop, float ms) {
    AnimValue v;
    v.v[0] = leftTop.x, v.v[1] = leftTop.y;
    return Animate(AnimatedProperty::Position, v, ms);
}
AnimationHandle VisualElement::AnimateSize(Vector2 wh, float ms) {
    AnimValue v;
    v.v[0] = wh.x, v.v[1] = wh.y;
    return Animate(AnimatedProperty::Size, v, ms);
}
AnimationHandle VisualElement::AnimateColor(Engine::Color to, float ms) {
    AnimValue v;
    v.v[0] = to.r, v.v[1] = to.g, v.v[2] = to.b, v.v[3] = to.a;
    return Animate(AnimatedProperty::Color, v, ms);
}
AnimationHandle VisualElement::AnimateBackgroundColor(Engine::Color to, float ms) {
    AnimValue v;
    v.v[0] = to.r, v.v[1] = to.g, v.v[2] = to.b, v.v[3] = to.a;
    return Animate(AnimatedProperty::BackgroundColor, v, ms);
}

// Writes one frame's value into the inline style and records which properties came from an
// animation. Nothing restores the earlier inline value, so the last one written stays after the
// animation ends or is stopped.
void VisualElement::WriteAnimation(AnimatedProperty property, const AnimValue& v) {
    AnimTargets t = TargetsOf(property);
    for (int i = 0; i < t.count; ++i) _animationWrites.set(static_cast<size_t>(t.ids[i]));
    switch (property) {
        case AnimatedProperty::Opacity: _inline.SetOpacity(v.v[0]); break;
        case AnimatedProperty::Scale: _inline.SetScale(Vector2{v.v[0], v.v[1]}); break;
        case AnimatedProperty::Translate: _inline.SetTranslate(Vector2{v.v[0], v.v[1]}); break;
        case AnimatedProperty::Position:
            _inline.SetLeft(Length::Px(v.v[0]));
            _inline.SetTop(Length::Px(v.v[1]));
            break;
        case AnimatedProperty::Size:
            _inline.SetWidth(Length::Px(v.v[0]));
            _inline.SetHeight(Length::Px(v.v[1]));
            break;
        case AnimatedProperty::Color: _inline.SetColor(Engine::Color(v.v[0], v.v[1], v.v[2], v.v[3])); break;
        case AnimatedProperty::BackgroundColor:
            _inline.SetBackgroundColor(Engine::Color(v.v[0], v.v[1], v.v[2], v.v[3]));
            break;
        default: break;
    }
}

// --- painting

void VisualElement::MarkDirtyRepaint() {
    // Further calls do nothing while a repaint is queued, so many changes lead to one request.
    if (_repaintQueued) return;
    _repaintQueued = true;
    if (_panel) _panel->RequestRepaint(*this);
}

void VisualElement::MarkRepaint() { MarkDirtyRepaint(); }

void VisualElement::MarkLayoutDirty() {
    // Sizes measured for the old content no longer apply, so the generation returns to its initial
    // value before layout is requested.
    _measureGeneration = 0;
    if (_panel) _panel->RequestLayout();
}

void VisualElement::SetGenerateVisualContent(std::function<void(Painter2D&)> fn) {
    // An empty function is allowed and removes the custom drawing; the repaint is needed then too,
    // so that the old picture goes away.
    _generateVisualContent = std::move(fn);
    MarkDirtyRepaint();
}

// A subclass that overrides this has to call the base if the callback set from outside should
// still draw.
void VisualElement::GenerateVisualContent(Painter2D& painter) {
    if (_generateVisualContent) _generateVisualContent(painter);
}

// The base has no content of its own to measure, so it answers zero whatever limits it is given.
Vector2 VisualElement::MeasureContent(float, MeasureMode, float, MeasureMode) { return {0.f, 0.f}; }

}  // namespace Engine::UI
