/*
 * Rejects tuning the reward tokens could not play, by throwing before it is used.
 */
#include "Scripts/GamePlay/Controllers/VfxHelperData.h"

#include <stdexcept>

namespace Gameplay::Controllers {

void VfxHelperData::Validate() const {
    // The result is dropped; the call is made for its exception on an unknown name.
    for (const std::string* name : {&jumpEase, &collectionEase}) Engine::EaseFromName(*name);
    // The negated form also rejects NaN, which fails both comparisons.
    if (!(minRadius >= 0.f && minRadius <= maxRadius))
        throw std::invalid_argument("VfxHelperData: minRadius must be between 0 and maxRadius");
    if (!(jumpTimer >= 0.f && collectionTime >= 0.f))
        throw std::invalid_argument("VfxHelperData: jumpTimer and collectionTime must not be negative");
}

}  // namespace Gameplay::Controllers
