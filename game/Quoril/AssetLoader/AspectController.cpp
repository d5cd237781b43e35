/*
 * Fits the download screen to the shape of the display. Awake looks up the three styled elements
 * and the authored panel settings, then runs SetResolution once and again on each geometry change
 * of the root.
 */
#include "Quoril/AssetLoader/AspectController.h"

#include "Quoril/AssetLoader/AssetLoaderUIMediator.h"
#include "content/ComponentRegistry.h"
#include "render/Screen.h"
#include "ui/UIAssets.h"
#include "ui/UIDocument.h"
#include "ui/UIEvents.h"
#include "ui/VisualElement.h"

namespace Quoril::AssetLoader {

ENGINE_REGISTER_COMPONENT(AspectController, "AspectController");

void AspectController::Awake() {
    _document = &DocumentOn(*this);
    _root = _document->RootVisualElement();
    // An element the document lacks stays null, and SetResolution skips it.
    _background = _root->Q("bacground");
    _icon = _root->Q("Icon");
    _loaderContainer = _root->Q("LoaderContainer");
    auto& assets = Engine::UI::UIAssets::Current();
    if (!portraitSettings.empty()) _portrait = assets.LoadPanelSettings(portraitSettings);
    if (!landscapeSettings.empty()) _landscape = assets.LoadPanelSettings(landscapeSettings);
    // The callback holds this, so OnDestroy has to dispose the subscription.
    _geometry = _root->RegisterCallback<Engine::UI::GeometryChangedEvent>(
        [this](Engine::UI::GeometryChangedEvent&) { SetResolution(); });
    SetResolution();
}

void AspectController::OnDestroy() { _geometry.Dispose(); }

void AspectController::SetResolution() {
    for (Engine::UI::VisualElement* e : {_background, _icon, _loaderContainer}) {
        if (!e) continue;
        // Both forms are removed first; otherwise a rotated screen would carry the portrait and
        // landscape classes together.
        for (const char* c : {BackgroundPortrait, BackgroundLandscape, LoaderContainerPortrait, LoaderContainerLandscape,
                              IconPortrait, IconLandscape})
            e->RemoveClass(c);
    }
    // 1920x1080 is landscape; 1080x1080 fails the strict comparison and is portrait.
    const bool landscape = Engine::Screen::Height() < Engine::Screen::Width();
    // The settings only when authored: the document keeps its own otherwise.
    if (const auto& settings = landscape ? _landscape : _portrait) _document->SetPanelSettings(settings);
    if (_background) _background->AddClass(landscape ? BackgroundLandscape : BackgroundPortrait);
    if (_loaderContainer) _loaderContainer->AddClass(landscape ? LoaderContainerLandscape : LoaderContainerPortrait);
    if (_icon) _icon->AddClass(landscape ? IconLandscape : IconPortrait);
}

}  // namespace Quoril::AssetLoader
