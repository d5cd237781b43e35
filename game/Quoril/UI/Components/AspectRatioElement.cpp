/*
 * Fits the content box to a ratio by recomputing the padding when the geometry changes, the
 * element joins a panel or either ratio value is set. All of these end in UpdateAspect, which
 * rejects a ratio part below 1 before it looks at the size.
 */
#include "Quoril/UI/Components/AspectRatioElement.h"

#include <cmath>
#include <string>

#include "core/Log.h"

using Engine::UI::Length;

AspectRatioElement::AspectRatioElement() {
    SetTypeName("AspectRatioElement");
    RegisterCallback<Engine::UI::GeometryChangedEvent>([this](Engine::UI::GeometryChangedEvent&) { UpdateAspect(); }).Forget();
    RegisterCallback<Engine::UI::AttachToPanelEvent>([this](Engine::UI::AttachToPanelEvent&) { UpdateAspect(); }).Forget();
}

void AspectRatioElement::SetRatioWidth(int value) {
    _ratioWidth = value;
    UpdateAspect();
}

void AspectRatioElement::SetRatioHeight(int value) {
    _ratioHeight = value;
    UpdateAspect();
}

namespace {
void SetPadding(Engine::UI::InlineStyle& style, float horizontal, float vertical) {
    style.SetPaddingLeft(Length::Px(horizontal));
    style.SetPaddingRight(Length::Px(horizontal));
    style.SetPaddingTop(Length::Px(vertical));
    style.SetPaddingBottom(Length::Px(vertical));
}
}  // namespace

void AspectRatioElement::UpdateAspect() {
    const float w = ResolvedWidth();
    const float h = ResolvedHeight();
    if (_ratioWidth < 1 || _ratioHeight < 1) {
        SetPadding(Style(), 0.f, 0.f);
        Engine::Log::Error("[AspectRatio] Invalid width:" + std::to_string(_ratioWidth) +
                           " or height:" + std::to_string(_ratioHeight));
        return;
    }
    // With a NaN size both comparisons below would be false and the last branch would clear the
    // padding.
    if (std::isnan(w) || std::isnan(h)) return;
    const float ratio = static_cast<float>(_ratioWidth) / static_cast<float>(_ratioHeight);
    // At 16:9, 2000x900 is too wide: 900 * 16 / 9 = 1600, so 200 goes left and right. 1600x1000 is
    // too tall: 900 is wanted, so 50 goes above and below.
    const float diff = w / h - ratio;
    if (diff > 0.01f)
        SetPadding(Style(), (w - h * ratio) * 0.5f, 0.f);
    else if (diff < -0.01f)
        SetPadding(Style(), 0.f, (h - w / ratio) * 0.5f);
    else
        SetPadding(Style(), 0.f, 0.f);
}
