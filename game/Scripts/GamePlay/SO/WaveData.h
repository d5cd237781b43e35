#pragma once
#include <vector>

#include "Scripts/GamePlay/SO/RecordCheck.h"
#include "Scripts/GamePlay/SO/WaveInfo.h"
#include "serialization/Record.h"

namespace Gameplay::SO {

// The waves of one level, played in order.
class WaveData : public Engine::Record {
public:
    std::vector<WaveInfo> waves;

    // A copy of waves[index], an index past the end taking the last wave (below 0: the first).
    // Throws std::out_of_range when there are no waves.
    WaveInfo GetWaveInfo(int index) const;
    int WaveCount() const { return static_cast<int>(waves.size()); }

    void CheckContent(const RecordCheck& check) const;

    template <class V>
    void VisitFields(V& v) {
        v("waves", waves);
    }
};

}  // namespace Gameplay::SO
