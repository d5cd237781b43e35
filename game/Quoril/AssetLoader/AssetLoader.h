#pragma once
#include <string>

#include "core/Component.h"
#include "core/Object.h"
#include "tasks/Task.h"

namespace Engine {
class GameObject;
}

namespace Quoril::AssetLoader {

class AssetLoaderUIMediator;

// The content download screen: fetches the content of one key into the cache while the bar,
// the label, the duck and the water follow the progress, then opens "Startup".
class AssetLoader : public Engine::Component {
public:
    static constexpr const char* FailureText = "Could not download assets !!";

    float additionalWaitTime = 1.f;  // seconds of scaled game time after the download
    std::string assetKey = "start";
    Engine::Handle<Engine::GameObject> duck;
    Engine::Handle<Engine::GameObject> water;

    template <class V>
    void VisitFields(V& v) {
        v("additionalWaitTime", additionalWaitTime);
        v("assetKey", assetKey);
        v("duck", duck);
        v("water", water);
    }

    void Awake() override;
    void Start() override;

    // The duck rises from -3.42 to 0.42 with the fraction, held at -1.29 until the rise passes
    // it; the water's height never drops below 0.4.
    void SetDuckPos(float percentage);

    float ToDownloadSize() const { return _toDownloadSize; }
    // Done once "Startup" has been asked for.
    bool Finished() const { return _finished; }

private:
    Engine::Task<void> CheckForLoadAssets();
    void ShowProgress(float fraction);

    AssetLoaderUIMediator* _uiMediator = nullptr;
    float _toDownloadSize = 0.f;
    bool _finished = false;
};

}  // namespace Quoril::AssetLoader
