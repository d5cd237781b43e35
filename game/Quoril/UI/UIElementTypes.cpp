/*
 * Binds the tags of four custom elements to their classes, and each attribute to the setter that
 * takes its value. The attribute's declared kind (integer, bool, colour, float or string) has to
 * suit that setter's parameter.
 */
#include "Quoril/UI/UIElementTypes.h"

#include "Quoril/UI/Components/AspectRatioElement.h"
#include "Quoril/UI/Components/RadialProgress.h"
#include "Quoril/UI/Components/SlideToggle.h"
#include "Quoril/UIParticle/UIParticleVisualElement.h"
#include "ui/ElementFactory.h"

void RegisterUIElementTypes() {
    auto& factory = Engine::UI::ElementFactory::Instance();
    // Each chained call adds an attribute to the type registered at the head of its chain, so a
    // new attribute belongs before that chain's semicolon. The strings are what documents write,
    // so changing one breaks the documents that use it.
    factory.Register<AspectRatioElement>("AspectRatioElement")
        .Int("width", &AspectRatioElement::SetRatioWidth)
        .Int("height", &AspectRatioElement::SetRatioHeight);
    factory.Register<RadialProgress>("RadialProgress")
        .Bool("width", &RadialProgress::SetIsLabel)
        .Colour("track-color", &RadialProgress::SetTrackColor)
        .Colour("progress-color", &RadialProgress::SetProgressColor)
        .Float("progress", &RadialProgress::SetProgress);
    factory.Register<SlideToggle>("SlideToggle", "BoolField").Bool("IsOn", &SlideToggle::SetIsOn);
    using Quoril::UIParticle::UIParticleVisualElement;
    // The last attribute begins with a dotless i (U+0131), as the documents write it.
    factory.Register<UIParticleVisualElement>("UIParticleVisualElement")
        .String("particle-name", &UIParticleVisualElement::SetParticleName)
        .String("type", &UIParticleVisualElement::SetParticleTypeText)
        .Bool("\u0131s-single-usage", &UIParticleVisualElement::SetIsSingleUsage);
}
