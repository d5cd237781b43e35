/*
 * Passes an animation event to the callbacks registered under the event's name, in order of
 * registration. Both Register overloads fill the same list, and the id they return is the handle
 * for Unregister.
 */
#include "animation/AnimationEventRelay.h"

#include <algorithm>

#include "content/ComponentRegistry.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(AnimationEventRelay, "AnimationEventRelay");

AnimationEventRelay::Id AnimationEventRelay::Register(const std::string& name, std::function<void()> callback) {
    return Register(name, std::function<void(const AnimationEvent&)>(
                              [cb = std::move(callback)](const AnimationEvent&) { cb(); }));
}

AnimationEventRelay::Id AnimationEventRelay::Register(const std::string& name,
                                                      std::function<void(const AnimationEvent&)> callback) {
    // Ids count up and are not given out again after removal, so an old id cannot remove a newer
    // entry.
    Id id = ++_nextId;
    _entries.push_back({id, name, std::move(callback)});
    return id;
}

bool AnimationEventRelay::Unregister(Id id) {
    auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.id == id; });
    if (it == _entries.end()) return false;
    _entries.erase(it);
    return true;
}

bool AnimationEventRelay::HasHandler(const std::string& name) const {
    return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.name == name; });
}

bool AnimationEventRelay::OnAnimationEvent(const AnimationEvent& event) {
    // A callback may register or unregister; run over the ids present now.
    std::vector<Id> ids;
    for (const auto& e : _entries)
        if (e.name == event.name) ids.push_back(e.id);
    for (Id id : ids) {
        // Looked up afresh each time, since an earlier callback may have removed this entry or
        // moved the others.
        auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.id == id; });
        if (it == _entries.end()) continue;
        // Called through a copy, because a callback that unregisters itself would otherwise
        // destroy the function while it runs.
        auto callback = it->callback;
        callback(event);
    }
    return !ids.empty();
}

}  // namespace Engine
