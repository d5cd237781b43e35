#pragma once

namespace Gameplay::SO {

// Row i of an upgrade table: the stat value once i levels are bought, and the price of level i
// (row 0's price is never charged).
struct UpgradeDetail {
    float Price = 0.f;
    float Value = 0.f;

    template <class V>
    void VisitFields(V& v) {
        v("Price", Price);
        v("Value", Value);
    }
};

}  // namespace Gameplay::SO
