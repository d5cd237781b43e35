#pragma once
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Subscription.h"
#include "render/Canvas.h"
#include "ui/InlineStyle.h"
#include "ui/Scheduler.h"
#include "ui/StyleSheet.h"
#include "ui/StyleTypes.h"
#include "ui/UIEvents.h"
#include "ui/ValueAnimation.h"

namespace Engine::UI {

class Panel;
class UIService;
class Painter2D;

enum class MeasureMode : uint8_t { Undefined, Exactly, AtMost };

using CallbackId = uint64_t;

// A node of the retained UI tree: a box laid out by flexbox, styled by style sheets and its inline
// style, receiving pointer events. Elements are always owned through std::shared_ptr (make them
// with std::make_shared or VisualElement::Create); a parent owns its children.
class VisualElement : public std::enable_shared_from_this<VisualElement> {
public:
    VisualElement();
    virtual ~VisualElement();
    VisualElement(const VisualElement&) = delete;
    VisualElement& operator=(const VisualElement&) = delete;

    template <class T = VisualElement, class... Args>
    static std::shared_ptr<T> Create(Args&&... args) {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }

    // The name type selectors match: each element class sets its own in its constructor, and
    // elements made from markup carry their registered tag.
    const char* TypeName() const { return _typeName; }

    // --- name and classes
    const std::string& Name() const { return _name; }
    void SetName(std::string name);
    const std::vector<std::string>& Classes() const { return _classes; }
    void AddClass(const std::string& cls);
    void RemoveClass(const std::string& cls);
    void ToggleClass(const std::string& cls);
    void EnableClass(const std::string& cls, bool enable);
    bool HasClass(const std::string& cls) const;
    void ClearClasses();

    // --- style
    InlineStyle& Style() { return _inline; }
    const InlineStyle& Style() const { return _inline; }
    // The style in effect now: style sheets, inline style and running transitions. Updated by the
    // panel's next update (the UI phase of the frame); default values before the element is styled.
    const ComputedStyle& ResolvedStyle() const { return _resolved; }
    void AddStyleSheet(std::shared_ptr<const StyleSheet> sheet);
    void RemoveStyleSheet(const StyleSheet* sheet);
    const std::vector<std::shared_ptr<const StyleSheet>>& StyleSheets() const { return _styleSheets; }
    uint8_t PseudoStates() const { return _pseudo; }

    // --- picking and enabled state
    PickingMode GetPickingMode() const { return _pickingMode; }
    void SetPickingMode(PickingMode mode) { _pickingMode = mode; }
    bool EnabledSelf() const { return _enabledSelf; }
    bool EnabledInHierarchy() const;
    void SetEnabled(bool enabled);

    // --- tree
    VisualElement* Parent() const { return _parent; }
    const std::vector<std::shared_ptr<VisualElement>>& Children() const { return _children; }
    size_t ChildCount() const { return _children.size(); }
    VisualElement* ChildAt(size_t i) const { return i < _children.size() ? _children[i].get() : nullptr; }
    int IndexOf(const VisualElement* child) const;
    // Moves child here (out of its old parent) at the end, or at index.
    void Add(std::shared_ptr<VisualElement> child);
    void Insert(size_t index, std::shared_ptr<VisualElement> child);
    template <class T, class... Args>
    T* AddNew(Args&&... args) {
        auto e = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = e.get();
        Add(std::move(e));
        return raw;
    }
    // Returns the removed child (it dies when nobody else holds it).
    std::shared_ptr<VisualElement> Remove(VisualElement* child);
    std::shared_ptr<VisualElement> RemoveAt(size_t index);
    void RemoveFromHierarchy();
    void Clear();
    // Last among its siblings: drawn on top and picked first.
    void BringToFront();
    void SendToBack();
    bool IsAncestorOf(const VisualElement* other) const;

    // --- queries (self included, depth first in document order)
    VisualElement* Q(const std::string& name);
    template <class T>
    T* Q(const std::string& name = {}) {
        T* found = nullptr;
        Visit([&](VisualElement& e) {
            if (found) return false;
            if (auto* t = dynamic_cast<T*>(&e); t && (name.empty() || e._name == name)) found = t;
            return !found;
        });
        return found;
    }
    VisualElement* QClass(const std::string& cls);
    std::vector<VisualElement*> QueryAll(const std::string& name);
    std::vector<VisualElement*> QueryAllByClass(const std::string& cls);
    template <class T>
    std::vector<T*> QueryAllOfType() {
        std::vector<T*> out;
        Visit([&](VisualElement& e) {
            if (auto* t = dynamic_cast<T*>(&e)) out.push_back(t);
            return true;
        });
        return out;
    }
    // Depth first, self first; fn returns false to stop descending into that element.
    void Visit(const std::function<bool(VisualElement&)>& fn);

    // --- panel
    Panel* GetPanel() const { return _panel; }
    // The UI service of the element's panel, else that of the current application (made on
    // first use); null without an application.
    UIService* OwningService() const;

    // --- layout and coordinates. Panel space: reference pixels, y down from the panel's top-left.
    // Relative to the parent's border box; NaN until the first layout.
    RectF Layout() const { return _layout; }
    float ResolvedWidth() const { return _layout.w; }
    float ResolvedHeight() const { return _layout.h; }
    // The padding box in local coordinates (inside the borders).
    RectF PaddingRect() const;
    // The content box in local coordinates (inside borders and padding).
    RectF ContentRect() const;
    // The bounding box of the transformed border box, in panel space.
    RectF WorldBound() const;
    const Transform2D& WorldTransform() const;
    Transform2D LocalTransform() const;
    Vector2 WorldToLocal(Vector2 panelPoint) const;
    Vector2 LocalToWorld(Vector2 localPoint) const;
    Vector2 ChangeCoordinatesTo(const VisualElement& dest, Vector2 localPoint) const;
    bool ContainsLocalPoint(Vector2 local) const;

    // --- events
    // Disposing the token unregisters the callback (safe after the element is gone); Forget() it
    // to keep the callback as long as the element, or give it to a component with OwnedBy.
    template <class E, class F>
    Subscription RegisterCallback(F&& handler) {
        static_assert(std::is_base_of_v<UIEvent, E>, "RegisterCallback needs a UI event type");
        return CallbackToken(
            AddCallback(EventTypeOf<E>(), [h = std::forward<F>(handler)](UIEvent& e) { h(static_cast<E&>(e)); }));
    }
    // Shorthand for RegisterCallback<ChangeEvent<T>>.
    template <class T, class F>
    Subscription RegisterValueChangedCallback(F&& handler) {
        return RegisterCallback<ChangeEvent<T>>(std::forward<F>(handler));
    }
    bool HasCallbacks(EventTypeId type) const;
    // Sends the event to this element, then (bubbling events) up its ancestors.
    void SendEvent(UIEvent& event);

    // --- scheduled callbacks on the unscaled UI clock
    ScheduleHandle ScheduleOnce(std::function<void()> callback, double delayMs);
    ScheduleHandle ScheduleEvery(std::function<void()> callback, double intervalMs, double delayMs = 0.0);

    // --- value animations (durations in milliseconds, OutQuad unless set, from the current value)
    AnimationHandle AnimateOpacity(float to, float durationMs);
    AnimationHandle AnimateScale(float to, float durationMs) { return AnimateScale(Vector2{to, to}, durationMs); }
    AnimationHandle AnimateScale(Vector2 to, float durationMs);
    AnimationHandle AnimateTranslate(Vector2 to, float durationMs);
    AnimationHandle AnimatePosition(Vector2 leftTop, float durationMs);
    AnimationHandle AnimateSize(Vector2 widthHeight, float durationMs);
    AnimationHandle AnimateColor(Engine::Color to, float durationMs);
    AnimationHandle AnimateBackgroundColor(Engine::Color to, float durationMs);
    AnimationHandle Animate(AnimatedProperty property, AnimValue to, float durationMs);
    // The running animation of a property, if any.
    std::shared_ptr<ValueAnimation> RunningAnimation(AnimatedProperty property) const;
    // The current value an animation of the property would start from.
    AnimValue CurrentAnimValue(AnimatedProperty property) const;

    // --- custom drawing
    // Asks for GenerateVisualContent to run again at the next panel update.
    void MarkDirtyRepaint();
    void SetGenerateVisualContent(std::function<void(Painter2D&)> fn);
    const Painter2D* Painting() const { return _painting.get(); }
    size_t RepaintCount() const { return _repaintCount; }

    // Drawing state the renderer reads.
    virtual bool DrawsText() const { return false; }

    // --- internals shared with the panel, the style resolver and the layout
    struct MeasureCacheEntry {
        float w, h;
        MeasureMode wm, hm;
        float outW, outH;
    };

protected:
    // typeName must outlive the element (a literal, or a tag owned by the element factory).
    void SetTypeName(const char* typeName) { _typeName = typeName; }
    // Records the element's custom drawing; the base runs the SetGenerateVisualContent callback.
    virtual void GenerateVisualContent(Painter2D& painter);
    // Text and other leaves with an intrinsic size answer here (content box size).
    virtual bool HasMeasure() const { return false; }
    virtual Vector2 MeasureContent(float width, MeasureMode widthMode, float height, MeasureMode heightMode);
    void SetPseudoState(uint8_t flag, bool on);
    // Text content changed: the layout and the picture need refreshing.
    void MarkLayoutDirty();
    void MarkRepaint();

private:
    friend class Panel;
    friend class InlineStyle;
    friend class StyleResolver;
    friend class StyleResolverImpl;
    friend class LayoutEngine;
    friend class LayoutNode;
    friend class UIRenderer;
    friend class AnimationRunner;
    friend class AnimationHandle;
    friend class ElementFactory;

    enum class Dirty : uint8_t { None = 0, Self = 1, Subtree = 2 };
    struct ActiveTransition {
        PropertyId property;
        AnimValue from, to;
        double startMs;
        float delayMs, durationMs;
        Engine::Ease ease;
    };

    // The element's own callbacks (a button's click) register here for its whole life.
    CallbackId AddCallback(EventTypeId type, std::function<void(UIEvent&)> fn);
    bool UnregisterCallback(CallbackId id);
    Subscription CallbackToken(CallbackId id);
    struct CallbackTarget;
    std::shared_ptr<CallbackTarget> _callbackTarget;
    void InvokeCallbacks(UIEvent& event);
    void MarkStyleDirty(Dirty level);
    void InlineChanged(PropertyId id);
    void SetPanelRecursive(Panel* panel);
    void ChildListChanged();
    void StartAnimation(const std::shared_ptr<ValueAnimation>& a);
    void AnimationEnded(ValueAnimation* a);
    void InvalidateWorldTransform();
    void WriteAnimation(AnimatedProperty property, const AnimValue& value);

    const char* _typeName = "VisualElement";
    std::string _name;
    std::vector<std::string> _classes;
    InlineStyle _inline;
    PickingMode _pickingMode = PickingMode::Position;
    bool _enabledSelf = true;
    uint8_t _pseudo = PseudoNone;
    VisualElement* _parent = nullptr;
    std::vector<std::shared_ptr<VisualElement>> _children;
    Panel* _panel = nullptr;
    std::vector<std::shared_ptr<const StyleSheet>> _styleSheets;

    ComputedStyle _computed;  // the cascade's result (transition targets)
    ComputedStyle _resolved;  // with running transitions blended in
    bool _styled = false;     // styled at least once since it joined its panel
    Dirty _styleDirty = Dirty::Subtree;
    bool _descendantStyleDirty = false;
    std::vector<ActiveTransition> _transitions;
    std::bitset<kPropertyCount> _animatedProperties;  // driven by a running value animation
    std::bitset<kPropertyCount> _animationWrites;     // written by an animation since the last restyle
    std::array<std::shared_ptr<ValueAnimation>, static_cast<size_t>(AnimatedProperty::Count)> _animations{};

    RectF _layout{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    float _resolvedPadding[4] = {0, 0, 0, 0};  // left, top, right, bottom, from the last layout
    uint64_t _measureGeneration = 0;
    uint8_t _measureCount = 0;
    std::array<MeasureCacheEntry, 4> _measureCache{};
    mutable Transform2D _worldTransform;
    mutable uint64_t _worldStamp = 0;

    std::vector<ScheduleHandle> _scheduled;
    struct Callback {
        CallbackId id;
        EventTypeId type;
        std::function<void(UIEvent&)> fn;
        bool live = true;
    };
    std::vector<std::shared_ptr<Callback>> _callbacks;
    CallbackId _nextCallback = 0;

    std::function<void(Painter2D&)> _generateVisualContent;
    std::unique_ptr<Painter2D> _painting;
    bool _repaintQueued = false;
    size_t _repaintCount = 0;
};

template <class E>
Vector2 PointerEventBase<E>::LocalPosition() const {
    auto* t = this->CurrentTarget();
    return t ? t->WorldToLocal(position) : position;
}

}  // namespace Engine::UI
