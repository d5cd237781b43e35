#pragma once
#include <string>

#include "core/Component.h"
#include "tasks/Task.h"

namespace Quoril::AssetLoader {

// Shows how a content key is refreshed: its cached copy is cleared and, only when that
// worked, fetched again; the download's handle is released once it is over.
class ClearCacheExample : public Engine::Component {
public:
    static constexpr const char* Key = "assetKey";

    void Start() override;
    // The flow has run to its end (whatever the operations' outcomes).
    bool Finished() const { return _finished; }

private:
    Engine::Task<void> Run();
    bool _finished = false;
};

// Shows how a content key is fetched into the cache; the handle is released once it is over.
class DownloadExample : public Engine::Component {
public:
    static constexpr const char* Key = "assetKey";

    void Start() override;
    bool Finished() const { return _finished; }

private:
    Engine::Task<void> Run();
    bool _finished = false;
};

}  // namespace Quoril::AssetLoader
