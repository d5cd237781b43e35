#pragma once
#include <string>

#include "core/Event.h"
#include "serialization/Record.h"

namespace Gameplay::SO {

// The observable store through which level code feeds the HUD. Each Update stores its value
// (the wave text is not kept) and then raises its event if anyone listens. The stored values
// start at 0 and live for the whole run.
class Bindings : public Engine::Record {
public:
    Engine::Event<const std::string&> OnWaveInfoChanged;
    Engine::Event<float> OnChangedLevelProgress;
    Engine::Event<float> OnChangedPerkProgress;
    Engine::Event<int> OnXpCountChanged;
    Engine::Event<int> OnCoinCountChanged;

    void UpdateWaveInfo(const std::string& value) { OnWaveInfoChanged.Invoke(value); }
    void UpdateLevelProgress(float value) {
        _levelProgress = value;
        OnChangedLevelProgress.Invoke(value);
    }
    void UpdatePerkProgress(float value) {
        _perkProgress = value;
        OnChangedPerkProgress.Invoke(value);
    }
    void UpdateXpCount(int value) {
        _xpCount = value;
        OnXpCountChanged.Invoke(value);
    }
    void UpdateCoinCount(int value) {
        _coinCount = value;
        OnCoinCountChanged.Invoke(value);
    }

    template <class V>
    void VisitFields(V& v) {
        (void)v;
    }

    float LevelProgress() const { return _levelProgress; }
    float PerkProgress() const { return _perkProgress; }
    int XpCount() const { return _xpCount; }
    int CoinCount() const { return _coinCount; }

private:
    float _levelProgress = 0.f;
    float _perkProgress = 0.f;
    int _xpCount = 0;
    int _coinCount = 0;
};

}  // namespace Gameplay::SO
