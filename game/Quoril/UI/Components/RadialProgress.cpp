/*
 * Draws a full track circle and then an arc whose sweep follows the progress, with the rounded
 * value as label text. The colour and progress setters store their value and ask for a repaint,
 * and GenerateVisualContent reads the stored values. Colours found in the resolved style go into
 * the same fields, so the latest writer wins.
 */
#include "Quoril/UI/Components/RadialProgress.h"

#include <cmath>

#include "Scripts/Utils/NumberFormat.h"
#include "ui/Painter2D.h"

using namespace Engine::UI;

namespace {
// What the ring and the label show: a NaN reads as nothing done.
float Shown(float progress) { return std::isnan(progress) ? 0.f : Engine::Mathf::Clamp(progress, 0.f, 100.f); }
}  // namespace

RadialProgress::RadialProgress() {
    SetTypeName("RadialProgress");
    _label = AddNew<Label>();
    _label->AddClass(ClassNames::Label);
    _label->SetName(ClassNames::Label);
    _label->Style().SetDisplay(_isLabel ? Display::Flex : Display::None);
    AddClass(ClassNames::RadialProgress);
    RegisterCallback<CustomStyleResolvedEvent>([this](CustomStyleResolvedEvent&) { OnCustomStyleResolved(); }).Forget();
    // Must come after the label is created, since it writes the starting text into it.
    SetProgress(0.f);
}

void RadialProgress::SetIsLabel(bool value) {
    _isLabel = value;
    _label->Style().SetDisplay(value ? Display::Flex : Display::None);
}

void RadialProgress::SetTrackColor(Engine::Color value) {
    _trackColor = value;
    MarkDirtyRepaint();
}

void RadialProgress::SetProgressColor(Engine::Color value) {
    _progressColor = value;
    MarkDirtyRepaint();
}

void RadialProgress::SetProgress(float value) {
    _progress = value;
    // Only the label is rounded: at 33.4 it shows 33 while the ring is drawn at 33.4.
    const float percent = Shown(Engine::Mathf::Round(value));
    _label->SetText(Utils::NumberFormat::ToString(percent) + "%");
    MarkDirtyRepaint();
}

void RadialProgress::OnCustomStyleResolved() {
    const ComputedStyle& style = ResolvedStyle();
    // Both lookups run before the test; joined directly with ||, a progress colour that was found
    // would skip the track lookup.
    const bool progressDefined = style.TryGetCustomColor(ProgressColorProperty, _progressColor);
    const bool trackDefined = style.TryGetCustomColor(TrackColorProperty, _trackColor);
    if (progressDefined || trackDefined) MarkDirtyRepaint();
}

void RadialProgress::GenerateVisualContent(Painter2D& painter) {
    const Engine::RectF content = ContentRect();
    const Engine::Vector2 centre{content.w * 0.5f, content.h * 0.5f};
    const float radius = content.w * 0.5f;
    painter.lineWidth = 10.f;
    painter.lineCap = LineCap::Butt;

    painter.strokeColor = _trackColor;
    painter.BeginPath();
    painter.Arc(centre, radius, 0.f, 360.f, ArcDirection::Clockwise);
    painter.Stroke();

    // Past 100 the arc would wrap and below 0 it would sweep the long way round.
    painter.strokeColor = _progressColor;
    // Starts a new path so the track circle is not stroked again in the progress colour.
    painter.BeginPath();
    // The sweep starts at the top, -90 degrees: 25 ends at 0.25 * 360 - 90 = 0, a quarter turn,
    // and 100 ends at 270, a full one.
    painter.Arc(centre, radius, -90.f, Shown(_progress) / 100.f * 360.f - 90.f, ArcDirection::Clockwise);
    painter.Stroke();
}
