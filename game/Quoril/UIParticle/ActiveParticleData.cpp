/*
 * Tracks which elements show a shared effect as a list of distinct ids, and asks for the effect's
 * return when that list is empty.
 */
#include "Quoril/UIParticle/ActiveParticleData.h"

#include <algorithm>

#include "core/Log.h"

namespace Quoril::UIParticle {

void ActiveParticleData::AddUsage(const std::string& id) {
    if (std::find(_activeVisualElements.begin(), _activeVisualElements.end(), id) == _activeVisualElements.end())
        _activeVisualElements.push_back(id);
}

void ActiveParticleData::RemoveUsage(const std::string& id) {
    for (const std::string& known : _activeVisualElements) Engine::Log::Warning("ID " + known);
    _activeVisualElements.erase(std::remove(_activeVisualElements.begin(), _activeVisualElements.end(), id),
                                _activeVisualElements.end());
    Engine::Log::Warning("Remain Count " + std::to_string(_activeVisualElements.size()) + " ");
    // This stays the last statement, since a listener may drop the final reference to this object.
    // Removing an unknown id from an empty list raises the event too.
    if (_activeVisualElements.empty()) BackToPoolAll.Invoke(*this);
}

}  // namespace Quoril::UIParticle
