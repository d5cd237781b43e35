/*
 * Drives the boot's content download and its display. Start launches one coroutine that asks for
 * the download size, downloads when that is not zero, and polls the progress once a frame. A
 * failure is logged and shown, but every outcome reaches the same final delay and the request for
 * "Startup".
 */
#include "Quoril/AssetLoader/AssetLoader.h"

#include <algorithm>
#include <stdexcept>

#include "Quoril/AssetLoader/AssetLoaderUIMediator.h"
#include "Quoril/AssetLoader/BootScenes.h"
#include "Scripts/Utils/NumberFormat.h"
#include "content/ComponentRegistry.h"
#include "content/ContentService.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Math.h"
#include "core/Transform.h"
#include "tasks/Awaitables.h"

namespace Quoril::AssetLoader {

ENGINE_REGISTER_COMPONENT(AssetLoader, "AssetLoader");

namespace {

std::string Percent(float fraction) { return Utils::NumberFormat::ToString(fraction * 100.f, "F0") + "%"; }

}  // namespace

// The mediator must sit on the same object, since the coroutine uses it without a null check.
void AssetLoader::Awake() {
    _uiMediator = gameObject().GetComponent<AssetLoaderUIMediator>();
    if (!_uiMediator) throw std::runtime_error("the AssetLoader needs an AssetLoaderUIMediator on its object");
}

void AssetLoader::Start() { CheckForLoadAssets().Forget(); }

void AssetLoader::SetDuckPos(float percentage) {
    if (Engine::GameObject* d = duck.Get()) {
        // At 0.5 the rise is -3.42 + 1.92 = -1.5, so the duck is held at -1.29; it starts to move
        // at about 0.55 and ends at 0.42.
        const float rise = -3.42f + 3.84f * Engine::Mathf::Clamp01(percentage);
        d->transform().SetPosition({0.f, std::max(rise, -1.29f), 0.f});
    }
    if (Engine::GameObject* w = water.Get()) {
        Engine::Vector3 scale = w->transform().LocalScale();
        // Only the lower end is limited here; x and z keep their scale.
        scale.y = std::max(percentage, 0.4f);
        w->transform().SetLocalScale(scale);
    }
}

void AssetLoader::ShowProgress(float fraction) {
    _uiMediator->SetLoaderInfo(Percent(fraction));
    _uiMediator->SetBar(fraction);
    SetDuckPos(fraction);
}

// The cache is never cleared ahead of the download: a download stages every file beside the
// cache, checks it against the catalog and only then puts it in place, so until it has fully
// arrived the old content stays in use, and a failed or refused download leaves the boot what
// is cached or installed.
Engine::Task<void> AssetLoader::CheckForLoadAssets() {
    auto& content = Engine::Application::Current().GetService<Engine::ContentService>();
    _uiMediator->SetLoaderInfo("Loading...");
    auto size = content.GetDownloadSize(assetKey);
    co_await size->WhenDone();
    _toDownloadSize = static_cast<float>(size->Bytes());
    // On this path the bar and the duck stay where they were; only the label changes.
    if (!size->Succeeded()) {
        Engine::Log::Warning("the content '" + assetKey + "' cannot be downloaded: " + size->Error());
        _uiMediator->SetLoaderInfo(FailureText);
    } else if (_toDownloadSize != 0.f) {
        _uiMediator->SetLoaderInfo("Loading...");
        auto download = content.Download(assetKey);
        while (!download->IsDone()) {
            ShowProgress(download->Fraction());
            // Yields to the next frame, so the loop samples the progress without blocking the
            // game.
            co_await Engine::NextFrame();
        }
        if (download->Succeeded()) {
            _uiMediator->SetLoaderInfo(Percent(download->Fraction()));
        } else {
            Engine::Log::Warning("the content '" + assetKey + "' was not downloaded: " + download->Error());
            _uiMediator->SetLoaderInfo(FailureText);
        }
        // The handle is released only after its last use for the fraction and the error text.
        download->Release();
        // The bar fills after a failed download too; the label alone tells the outcomes apart.
        _uiMediator->SetBar(1.f);
        SetDuckPos(1.f);
    } else {
        _uiMediator->SetLoaderInfo("100%");
        _uiMediator->SetBar(1.f);
        SetDuckPos(1.f);
    }
    co_await Engine::Delay(additionalWaitTime);
    _finished = true;
    LoadBootScene("Startup");
}

}  // namespace Quoril::AssetLoader
