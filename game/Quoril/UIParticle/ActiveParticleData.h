#pragma once
#include <string>
#include <vector>

#include "Quoril/UIParticle/ActiveParticleBase.h"

namespace Quoril::UIParticle {

// The shared effect of one type: it runs while at least one element shows it.
class ActiveParticleData : public ActiveParticleBase {
public:
    // An id already present is not added again.
    void AddUsage(const std::string& id);
    // Raises BackToPoolAll once the last id is gone (BackToPoolAll may end this object).
    void RemoveUsage(const std::string& id);

    const std::vector<std::string>& Usages() const { return _activeVisualElements; }

private:
    std::vector<std::string> _activeVisualElements;
};

}  // namespace Quoril::UIParticle
