#include "Quoril/UI/UIElementTypes.h"

#include "Quoril/UI/Components/AspectRatioElement.h"
#include "Quoril/UI/Components/RadialProgress.h"
#include "Quoril/UI/Components/SlideToggle.h"
#include "ui/ElementFactory.h"

void RegisterUIElementTypes() {
    auto& factory = Engine::UI::ElementFactory::Instance();
    factory.Register<AspectRatioElement>("AspectRatioElement")
        .Int("width", &AspectRatioElement::SetRatioWidth)
        .Int("height", &AspectRatioElement::SetRatioHeight);
    factory.Register<RadialProgress>("RadialProgress")
        .Bool("width", &RadialProgress::SetIsLabel)
        .Colour("track-color", &RadialProgress::SetTrackColor)
        .Colour("progress-color", &RadialProgress::SetProgressColor)
        .Float("progress", &RadialProgress::SetProgress);
    factory.Register<SlideToggle>("SlideToggle", "BoolField").Bool("IsOn", &SlideToggle::SetIsOn);
}
