/*
 * Switches style classes and runs a two-step pulse in which the second scale animation starts once
 * the first is over. One form chains the steps through a completion callback and returns at once;
 * the other is a coroutine that waits for each step. Both build their steps with ScaleTo.
 */
#include "Scripts/Utils/VistelExtentions.h"

#include <memory>

#include "tasks/Awaitables.h"
#include "ui/VisualElement.h"

namespace Utils {

using Engine::UI::AnimatedProperty;
using Engine::UI::VisualElement;

namespace {

Engine::UI::AnimationHandle ScaleTo(VisualElement& target, float scale, int durationMs, Engine::Ease ease) {
    // Read before the new animation is made, so it starts from the scale shown now without a jump.
    // The x scale stands for both axes.
    float from = target.CurrentAnimValue(AnimatedProperty::Scale).v[0];
    auto handle = target.AnimateScale(scale, static_cast<float>(durationMs));
    handle.From(Engine::Vector2{from, from}).Ease(ease);
    return handle;
}

}  // namespace

void VistelExtentions::ChangeClasses(VisualElement* element, const std::string& classToAdd,
                                     const std::string& classToRemove) {
    if (!element) return;
    element->RemoveClass(classToRemove);
    element->AddClass(classToAdd);
}

void VistelExtentions::RemoveClasses(VisualElement* element, const std::vector<std::string>* classes) {
    if (!element || !classes || classes->empty()) return;
    for (const auto& cls : *classes) element->RemoveClass(cls);
}

void VistelExtentions::ScaleUpDownAnimation(VisualElement* target, float scale, int durationMs) {
    if (!target) return;
    // The callback may run after the element is gone; the way back is then skipped.
    std::weak_ptr<VisualElement> weak = target->weak_from_this();
    ScaleTo(*target, scale, durationMs, Engine::Ease::OutBounce).OnCompleted([weak, durationMs] {
        if (auto element = weak.lock()) ScaleTo(*element, 1.f, durationMs, Engine::Ease::InBack);
    });
}

void VistelExtentions::ScaleUpDownAnimation(VisualElement* target, bool isLinear, float scale, int durationMs) {
    (void)isLinear;
    ScaleUpDownAnimation(target, scale, durationMs);
}

Engine::Task<void> VistelExtentions::ScaleUpDownAnimationTask(VisualElement* target, float scale, int durationMs) {
    if (!target) throw std::invalid_argument("ScaleUpDownAnimationTask needs an element");
    // Held by the coroutine so the element survives both waits. It must already be owned by a
    // shared_ptr, or shared_from_this throws.
    std::shared_ptr<VisualElement> element = target->shared_from_this();
    // The flags are shared because callbacks and wait conditions each keep their own copy of the
    // pointer.
    auto up = std::make_shared<bool>(false);
    auto down = std::make_shared<bool>(false);
    auto first = ScaleTo(*element, scale, durationMs, Engine::Ease::OutBounce);
    first.OnCompleted([up] { *up = true; });
    // Each wait is made in its own statement: g++ 12 destroys a capturing lambda made inside
    // co_await twice.
    auto upDone = Engine::WaitUntil([up, first] { return *up || !first.IsRunning(); });
    co_await upDone;
    // Starts from the scale at this moment, so a first step that was cut short still leads back to
    // 1.
    auto second = ScaleTo(*element, 1.f, durationMs, Engine::Ease::InBack);
    second.OnCompleted([down] { *down = true; });
    auto downDone = Engine::WaitUntil([down, second] { return *down || !second.IsRunning(); });
    co_await downDone;
}

}  // namespace Utils
