#pragma once
#include <string>

namespace Quoril::UIParticle {

// What an element says about itself with each request.
struct ParticleAdditionData {
    bool IsSingleUsage = false;
    std::string VisualElementName;
};

}  // namespace Quoril::UIParticle
