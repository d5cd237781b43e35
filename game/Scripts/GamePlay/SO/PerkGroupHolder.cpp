#include "Scripts/GamePlay/SO/PerkGroupHolder.h"

#include <algorithm>
#include <utility>

#include "core/Random.h"

namespace Gameplay::SO {

std::vector<PerkAction*> PerkGroupHolder::GetRandomPerks(Models::PlayerRuntimeData& runtimeData, int count) const {
    std::vector<std::pair<float, PerkAction*>> keyed;
    for (const auto& ref : PerkActions) {
        PerkAction* perk = ref.Get();
        if (perk && perk->IsValid(runtimeData)) keyed.emplace_back(0.f, perk);
    }
    for (auto& entry : keyed) entry.first = Engine::Random::Value();
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Sliced by what is left after the validity test, so a short list never reads past its end.
    const size_t take = std::min(keyed.size(), static_cast<size_t>(std::max(count, 0)));
    std::vector<PerkAction*> perks;
    perks.reserve(take);
    for (size_t i = 0; i < take; ++i) perks.push_back(keyed[i].second);
    return perks;
}

}  // namespace Gameplay::SO
