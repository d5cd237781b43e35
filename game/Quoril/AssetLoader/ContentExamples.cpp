/*
 * Two small components that run a content operation from Start as a coroutine and raise a finished
 * flag at the end. Both share DownloadAndRelease, which waits for a download and then gives its
 * handle back.
 */
#include "Quoril/AssetLoader/ContentExamples.h"

#include "content/ComponentRegistry.h"
#include "content/ContentService.h"
#include "core/Application.h"

namespace Quoril::AssetLoader {

ENGINE_REGISTER_COMPONENT(ClearCacheExample, "ClearCacheExample");
ENGINE_REGISTER_COMPONENT(DownloadExample, "DownloadExample");

namespace {

// The key is taken by value so that the coroutine owns its text across the wait; content is a
// reference and must outlive the task.
Engine::Task<void> DownloadAndRelease(Engine::ContentService& content, std::string key) {
    auto download = content.Download(key);
    auto done = download->WhenDone();
    co_await done;
    download->Release();
}

}  // namespace

void ClearCacheExample::Start() { Run().Forget(); }

Engine::Task<void> ClearCacheExample::Run() {
    auto& content = Engine::Application::Current().GetService<Engine::ContentService>();
    auto clear = content.ClearCache(Key);
    auto cleared = clear->WhenDone();
    // A failed clear skips the download but still sets _finished.
    if (co_await cleared) {
        auto download = DownloadAndRelease(content, Key);
        co_await download;
    }
    _finished = true;
}

void DownloadExample::Start() { Run().Forget(); }

Engine::Task<void> DownloadExample::Run() {
    auto& content = Engine::Application::Current().GetService<Engine::ContentService>();
    auto download = DownloadAndRelease(content, Key);
    co_await download;
    _finished = true;
}

}  // namespace Quoril::AssetLoader
