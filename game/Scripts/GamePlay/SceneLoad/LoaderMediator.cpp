/*
 * Shows and hides the loader icon by swapping style classes and waiting out fixed times. Awake
 * finds the elements through Bind and starts a first hide; after that the scene loader or the
 * development keys call SetSplash. Overlapping calls share one request counter, which lets a late
 * hide see that it has been overtaken.
 */
#include "Scripts/GamePlay/SceneLoad/LoaderMediator.h"

#include <SDL_scancode.h>

#include <stdexcept>

#include "Scripts/Utils/VistelExtentions.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "tasks/Awaitables.h"
#include "ui/InlineStyle.h"
#include "ui/UIDocument.h"
#include "ui/VisualElement.h"

namespace GamePlay {

using Engine::UI::VisualElement;

void LoaderMediator::Bind(VisualElement& root) {
    // The shared pointer keeps the tree alive, since _clouds and _iconBg are plain pointers into
    // it.
    _root = root.shared_from_this();
    _clouds = root.QueryAll("cloud");
    _iconBg = root.Q("IconLoader");
}

void LoaderMediator::Awake() {
    _uiDocument = gameObject().GetComponent<Engine::UI::UIDocument>();
    if (!_uiDocument) throw std::logic_error("the loader overlay needs a UI document on its object");
    // Its own creation step may come after this one.
    if (!_uiDocument->SourceAsset() && !_uiDocument->source.empty()) _uiDocument->LoadSource(_uiDocument->source);
    // Must follow the load above, as the elements are looked up in the loaded tree.
    Bind(*_uiDocument->RootVisualElement());
    SetSplash(false).Forget();
}

void LoaderMediator::Update() {
    auto& keyboard = Engine::Application::Current().GetKeyboard();
    if (!keyboard.Present()) return;
    if (keyboard.WasPressedThisFrame(SDL_SCANCODE_W)) {
        Engine::Log::Info("w pressed this frame");
        SetSplash(true).Forget();
    }
    if (keyboard.WasPressedThisFrame(SDL_SCANCODE_S)) {
        Engine::Log::Info("s pressed this frame");
        SetSplash(false).Forget();
    }
}

Engine::Task<void> LoaderMediator::SetSplash(bool status) {
    // If a hide takes number 4 and a show takes 5 during the hide's wait, the hide wakes, finds 4
    // != 5 and leaves the icon displayed.
    const uint64_t request = ++_splashRequests;
    if (status) {
        if (_iconBg) {
            // Undoes the None that an earlier hide left behind; without it the classes would
            // change on an icon that is not laid out.
            _iconBg->Style().SetDisplay(Engine::UI::Display::Flex);
            Utils::VistelExtentions::RemoveClasses(_iconBg, {_cloaseTag, _emptyTag});
            _iconBg->AddClass(_fullTag);
            _iconBg->AddClass(_openTag);
        }
        // The wait runs even when the document has no icon, so callers see the same timing.
        co_await Engine::Delay(ShowSeconds);
        co_return;
    }
    if (_iconBg) {
        _iconBg->RemoveClass(_openTag);
        _iconBg->RemoveClass(_fullTag);
        _iconBg->AddClass(_cloaseTag);
        _iconBg->AddClass(_emptyTag);
    }
    co_await Engine::Delay(HideSeconds);
    // A show that came in meanwhile keeps the icon on screen.
    if (_iconBg && request == _splashRequests) _iconBg->Style().SetDisplay(Engine::UI::Display::None);
}

void LoaderMediator::RemoveAllClass() {
    // The class names carry the cloud's place in the query result: cloud 0 loses cloud_open_0 and
    // cloud_close_0.
    for (size_t i = 0; i < _clouds.size(); ++i) {
        _clouds[i]->RemoveClass("cloud_open_" + std::to_string(i));
        _clouds[i]->RemoveClass("cloud_close_" + std::to_string(i));
    }
}

}  // namespace GamePlay
