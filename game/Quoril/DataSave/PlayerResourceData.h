#pragma once

namespace Quoril::DataSave {

// Coins owned: loot adds during a level, upgrades spend.
class PlayerResourceData {
public:
    float CoinCount = 0.f;

    template <class V>
    void VisitFields(V& v) {
        v("CoinCount", CoinCount);
    }
};

}  // namespace Quoril::DataSave
